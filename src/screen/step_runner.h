// Runs the screen's tables of steps on the text screen, polling the exit key
// before every action and after the last.
//
// A table can run now, or with its writes put off: then each poll only notes
// how far the table got (should the poll end the run), and the writes are
// carried out later, in order, from the arguments and colours kept for them.
// Put-off tables run in lanes, one per table. A lane keeps only the last
// whole run of its table, and the run in progress: a later run of a table
// writes every cell an earlier one wrote (its fields stand in the same places
// and are as wide or wider: the count always fills its field and tallies
// never decrease), so the earlier run need not be carried out at all; while a
// run is in progress, its predecessor still stands for the fields it has not
// reached. Any carry-out thus leaves the screen as the steps so far would.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "screen/printer.h"
#include "screen/steps.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

class StepRunner final : public PendingWrites {
 public:
  // The values a table's number steps print, by argument number.
  using Arguments = std::array<sim::Single, 11>;
  static constexpr std::size_t kLanes = 2;

  StepRunner(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap)
      : screen_(screen), printer_(printer), trap_(trap) {}

  // Runs a table now, after carrying out whatever was put off.
  void RunNow(std::span<const Step> actions, const Arguments& arguments);

  // Runs a table with its writes put off, in lane `kLane`; `fill` writes its
  // arguments. If the console asks for a frame, it is answered at the end.
  template <const auto& kActions, std::size_t kLane, class Fill>
  void RunLater(Fill fill) {
    static_assert(kLane < kLanes && FitToPutOff(kActions));
    Lane& lane = lanes_[kLane];
    const std::size_t slot = lane.last == 0 ? 1 : 0;
    Pending& pending = lane.slots[slot];
    pending.actions = kActions;
    fill(pending.arguments);
    pending.start = pending.atCarried = screen_.Colours();
    pending.order = ++runs_;
    pending.done = pending.carried = 0;
    lane.running = static_cast<std::int8_t>(slot);
    PollEach(pending, std::make_index_sequence<kActions.size() + 1>{});
    pending.done = static_cast<std::uint8_t>(kActions.size());
    lane.last = lane.running;
    lane.running = kNone;
    screen_.RestoreColours(Net<kActions>(pending.start));
    if (screen_.Display().FrameWanted()) [[unlikely]] {
      CarryOut();
      screen_.SyncCursor();  // the frame is taken here
    }
  }

  // Carries out the writes put off so far, in the order the tables ran.
  void CarryOut() override;

 private:
  static constexpr std::int8_t kNone = -1;

  // One run of a put-off table: its values, the colours at its start and at
  // the point carried out so far, how far it got and how far it is carried out.
  struct Pending {
    std::span<const Step> actions;
    Arguments arguments{};
    ColourState start, atCarried;
    std::uint64_t order = 0;
    std::uint8_t done = 0;
    std::uint8_t carried = 0;
  };
  struct Lane {
    std::array<Pending, 2> slots{};
    std::int8_t last = kNone;     // the last whole run
    std::int8_t running = kNone;  // the run in progress
  };

  // One poll per action and one after the last; only the slow path notes the place.
  template <std::size_t... I>
  void PollEach(Pending& pending, std::index_sequence<I...>) {
    ((trap_.PressReady() ? Note(pending, I) : void()), ...);
  }
  // A poll that will act on a press: notes how far the table got, then polls.
  [[gnu::noinline]] void Note(Pending& pending, std::size_t index);

  // Put-off tables keep no cursor and track colours only as a whole: they
  // move the cursor before they print, and hold valid colours.
  static constexpr bool FitToPutOff(std::span<const Step> actions) {
    bool placed = false;
    for (const Step& a : actions) {
      if (a.kind == StepKind::kColours && (a.foreground > 31 || a.background > 15 || a.border > 15)) return false;
      if (a.kind == StepKind::kMove) placed = true;
      if (Prints(a) && !placed) return false;
    }
    return true;
  }
  static constexpr bool Prints(const Step& a) {
    return a.kind == StepKind::kText || a.kind == StepKind::kTabText || a.kind == StepKind::kEmptyLine ||
           a.kind == StepKind::kNumber || a.kind == StepKind::kPlainNumber;
  }
  // The colours in force after a whole table, from those at its start.
  template <const auto& kActions>
  static ColourState Net(ColourState start) {
    constexpr auto kLast = [] {
      std::array<int, 3> last{-1, -1, -1};  // foreground, background, border; -1: unchanged
      for (const Step& a : kActions) {
        if (a.kind != StepKind::kColours) continue;
        last[0] = a.foreground;
        if (a.given >= 2) last[1] = a.background;
        if (a.given >= 3) last[2] = a.border;
      }
      return last;
    }();
    const auto pick = [](int set, std::uint8_t was) { return set < 0 ? was : static_cast<std::uint8_t>(set); };
    return TextScreen::ColoursFor(pick(kLast[0], start.foreground), pick(kLast[1], start.background),
                                  pick(kLast[2], start.border));
  }

  // Carries out one action on the text screen.
  void Apply(const Step& action, const Arguments& arguments);
  // Carries out a run from where it was carried out to where it got.
  void Replay(Pending& pending);

  TextScreen& screen_;
  Printer& printer_;
  sim::ExitKeyTrap& trap_;
  std::array<Lane, kLanes> lanes_{};
  std::uint64_t runs_ = 0;
};

}  // namespace talmorven::screen
