// The simulator's fixed 40-column screen: the title, the player's
// combination, the count with the latest drawing, the four tallies, the last
// winning drawing, the exit bar and the end message. Each operation is a
// table of steps (screen/steps.h); the tables are in the .cpp file.
//
// The two operations that run after every drawing put their writes off: they
// poll before every step as the others do, but only note how far they got.
// The writes are carried out when the console asks for a frame, before any
// other operation, when the run ends and on a flush, so every frame and the
// final screen are the screen exactly as the steps so far would leave it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "screen/printer.h"
#include "screen/steps.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

class SimulationScreen final : public sim::SimulationView, public PendingWrites {
 public:
  SimulationScreen(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap)
      : screen_(screen), printer_(printer), trap_(trap) {}

  // 40 columns, yellow on brown with a light cyan border, key line off.
  void PrepareScreen() override;
  // Clears the screen and draws the title, the player's combination, the headings and the exit bar.
  void ShowStartScreen(const sim::Combination& selected) override;
  // Rewrites the count, the drawing as drawn and the four tallies.
  void ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn, const sim::Tallies& tallies) override;
  // Writes the hit count and the sorted drawing in the winning row.
  void ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) override;
  // Writes "THE END" below the winning row.
  void ShowEndMessage() override;
  // Gives back an 80-column screen cleared brown on brown.
  void RestoreScreen() override;

  // Prints six numbers in fields of four columns from the cursor, then ends the line.
  void PrintCombination(const sim::Combination& numbers);
  // Draws the black-on-cyan exit bar on row 24 and leaves black on brown in force.
  void ShowExitBar();

  // Carries out the writes put off so far, in order, with frames held.
  void CarryOut() override;
  // Carries them out and hands the cursor to the display.
  void Flush() {
    CarryOut();
    screen_.SyncCursor();
  }

  // The values a table's number steps print, by argument number.
  using Arguments = std::array<sim::Single, 11>;

 private:
  // An operation whose writes are put off: its actions, its values, how far
  // the run got (`done`) and how far that was carried out, with the colours
  // in force there.
  struct Pending {
    std::span<const Step> actions;
    Arguments arguments{};
    ColourState colours;
    std::uint8_t done = 0;
    std::uint8_t carried = 0;
  };
  static constexpr std::size_t kMaxPending = 3;

  // Runs a table now: a poll before every action and one after the last.
  void RunNow(std::span<const Step> actions, const Arguments& arguments);
  // Runs a table with its writes put off; only colour numbers are tracked.
  template <const auto& kActions>
  void RunLater(const Arguments& arguments);
  // Carries out one action on the text screen.
  void Apply(const Step& action, const Arguments& arguments);
  // A poll that first notes, should it end the run, how far the operation got.
  void PollAt(Pending& pending, std::size_t index) {
    if (trap_.PressReady()) [[unlikely]] {
      pending.done = static_cast<std::uint8_t>(index);
      trap_.PollExitKey();
    }
  }
  // Starts a put-off operation: takes a free record, after the others in order.
  Pending& Begin(std::span<const Step> actions, const Arguments& arguments);
  // Ends one: a whole earlier run of the same table is now covered by it.
  void Complete(Pending& pending);

  TextScreen& screen_;
  Printer& printer_;
  sim::ExitKeyTrap& trap_;
  std::array<Pending, kMaxPending> records_{};
  std::array<std::uint8_t, kMaxPending> order_{};  // records in the order they ran
  std::uint8_t pendingCount_ = 0;
};

}  // namespace talmorven::screen
