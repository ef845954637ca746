#include "screen/simulation_screen.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace talmorven::screen {

namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kBrown = 6;
constexpr std::uint8_t kLightCyan = 11;  // as a background the cells show cyan
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kBrightWhite = 15;

// The simulator's screen is 40 columns wide; the restored screen 80.
constexpr std::uint8_t kColumns = platform::kNarrowColumns;
constexpr std::uint8_t kRestoredColumns = platform::kWideColumns;

constexpr NumberPicture kEntryPicture = "####";
constexpr NumberPicture kTallyPicture = "##,###";
constexpr NumberPicture kCountPicture = "######,###";

constexpr Ending kStay = Ending::StayOnLine;
constexpr Ending kEnd = Ending::EndOfLine;

// Argument numbers: a drawing's result, a winning drawing, a combination.
enum : std::uint8_t { kCount = 0, kDrawn = 1, kTallies = 7 };
enum : std::uint8_t { kHits = 0, kSorted = 1 };

// Six numbers in fields of four, then the line ends.
constexpr Step kCombination[] = {
    Number(0, kEntryPicture, kStay), Number(1, kEntryPicture, kStay), Number(2, kEntryPicture, kStay),
    Number(3, kEntryPicture, kStay), Number(4, kEntryPicture, kStay), Number(5, kEntryPicture, kStay),
    EmptyLine(),
};

// Row 24: the exit bar, black on cyan; black on brown stays in force.
constexpr Step kExitBar[] = {
    Colours(kBlack, kLightCyan),
    Move(24, 10),
    Text("  PRESS  F1  TO EXIT  ", kStay),
    Colours(kBlack, kBrown),
};

constexpr Step kPrepare[] = {
    Width(kColumns),
    Colours(kYellow, kBrown, kLightCyan),
    KeyLineOff(),
};

// Rows 2, 4 and 6, the headings on rows 9, 15 and 19, the exit bar.
constexpr Step kStartScreen[] = {
    Clear(),
    EmptyLine(),
    TabText(11, "TALMORVEN ZORINDALE", kEnd),
    EmptyLine(),
    Text("  Original list ...", kEnd),
    Move(6, 14),
    Colours(kBlack),
    Call(kCombination),  // the player's combination
    Colours(kYellow),
    EmptyLine(),
    EmptyLine(),
    Text("     Count         Selected List", kEnd),
    Move(15, 1),
    Text("  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS", kEnd),
    Move(19, 1),
    Text("  # Hits     Last winning combination:", kEnd),
    Call(kExitBar),
};

// Row 11: the count and the drawing as drawn; row 17: the four tallies.
constexpr Step kDrawResult[] = {
    Colours(kBlack),
    Move(11, 1),
    Number(kCount, kCountPicture, kEnd),
    Move(11, 14),
    Colours(kBrightWhite),
    Call(kCombination, kDrawn),
    Colours(kBlack),
    Move(17, 2),  Number(kTallies + 0, kTallyPicture, kEnd),  // 3 hits
    Move(17, 12), Number(kTallies + 1, kTallyPicture, kEnd),  // 4 hits
    Move(17, 22), Number(kTallies + 2, kTallyPicture, kEnd),  // 5 hits
    Move(17, 32), Number(kTallies + 3, kTallyPicture, kEnd),  // 6 hits
};

// Row 21: the hit count in the colours left in force, the sorted drawing.
constexpr Step kWinningDraw[] = {
    Move(21, 6),
    PlainNumber(kHits, kEnd),
    Move(21, 14),
    Colours(kBrightWhite),
    Call(kCombination, kSorted),
};

// Row 23, in the colours left in force.
constexpr Step kEndMessage[] = {
    Move(23, 1),
    TabText(16, "THE END", kEnd),
};

constexpr Step kRestore[] = {
    Width(kRestoredColumns),
    Colours(kBrown),
    Clear(),
};

constexpr auto kCombinationActions = Flatten<kCombination>();
constexpr auto kExitBarActions = Flatten<kExitBar>();
constexpr auto kPrepareActions = Flatten<kPrepare>();
constexpr auto kStartScreenActions = Flatten<kStartScreen>();
constexpr auto kDrawResultActions = Flatten<kDrawResult>();
constexpr auto kWinningDrawActions = Flatten<kWinningDraw>();
constexpr auto kEndMessageActions = Flatten<kEndMessage>();
constexpr auto kRestoreActions = Flatten<kRestore>();

// Put-off tables only track colour numbers, unchecked, and are carried out
// later from where the cursor was placed: so they hold valid colours, and
// move the cursor before they print.
constexpr bool FitToPutOff(std::span<const Step> actions) {
  bool placed = false;
  for (const Step& a : actions) {
    if (a.kind == StepKind::kColours && (a.foreground > 31 || a.background > 15 || a.border > 15)) return false;
    if (a.kind == StepKind::kMove) placed = true;
    const bool prints = a.kind == StepKind::kText || a.kind == StepKind::kTabText || a.kind == StepKind::kEmptyLine ||
                        a.kind == StepKind::kNumber || a.kind == StepKind::kPlainNumber;
    if (prints && !placed) return false;
  }
  return true;
}
static_assert(FitToPutOff(kDrawResultActions) && FitToPutOff(kWinningDrawActions));

// The arguments of a combination alone, or after one leading value.
SimulationScreen::Arguments ArgumentsOf(const sim::Combination& numbers, std::size_t first = 0,
                                        SimulationScreen::Arguments arguments = {}) {
  std::copy(numbers.begin(), numbers.end(), arguments.begin() + static_cast<std::ptrdiff_t>(first));
  return arguments;
}

}  // namespace

void SimulationScreen::PrepareScreen() { RunNow(kPrepareActions, {}); }

void SimulationScreen::ShowStartScreen(const sim::Combination& selected) {
  RunNow(kStartScreenActions, ArgumentsOf(selected));
}

void SimulationScreen::ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn,
                                      const sim::Tallies& tallies) {
  Arguments arguments = ArgumentsOf(drawn, kDrawn);
  arguments[kCount] = drawCount;
  std::copy(tallies.begin(), tallies.end(), arguments.begin() + kTallies);
  RunLater<kDrawResultActions>(arguments);
}

void SimulationScreen::ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) {
  Arguments arguments = ArgumentsOf(sorted, kSorted);
  arguments[kHits] = hitCount;
  RunLater<kWinningDrawActions>(arguments);
}

void SimulationScreen::ShowEndMessage() { RunNow(kEndMessageActions, {}); }

void SimulationScreen::RestoreScreen() { RunNow(kRestoreActions, {}); }

void SimulationScreen::PrintCombination(const sim::Combination& numbers) {
  RunNow(kCombinationActions, ArgumentsOf(numbers));
}

void SimulationScreen::ShowExitBar() { RunNow(kExitBarActions, {}); }

void SimulationScreen::RunNow(std::span<const Step> actions, const Arguments& arguments) {
  CarryOut();
  for (const Step& action : actions) {
    trap_.PollExitKey();
    {
      // A frame shows the screen between steps, never inside one.
      const platform::VideoAdapter::HoldFrames hold(screen_.Display());
      Apply(action, arguments);
    }
    screen_.SyncCursor();
  }
  trap_.PollExitKey();
}

// Unrolled over the table, so that a step that does nothing now costs only its poll.
template <const auto& kActions>
void SimulationScreen::RunLater(const Arguments& arguments) {
  Pending& pending = Begin(kActions, arguments);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto step = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
      PollAt(pending, N);
      constexpr Step action = kActions[N];
      if constexpr (action.kind == StepKind::kColours) {
        const ColourState now = screen_.Colours();
        screen_.TrackColours(action.foreground, action.given >= 2 ? action.background : now.background,
                             action.given >= 3 ? action.border : now.border);
      }
    };
    (step(std::integral_constant<std::size_t, I>{}), ...);
  }(std::make_index_sequence<kActions.size()>{});
  PollAt(pending, kActions.size());
  Complete(pending);
  if (screen_.Display().FrameWanted()) [[unlikely]] Flush();
}

void SimulationScreen::Apply(const Step& action, const Arguments& arguments) {
  switch (action.kind) {
    case StepKind::kPause:
    case StepKind::kCall:  // expanded by Flatten
      return;
    case StepKind::kWidth:
      return screen_.SetWidth(action.column);
    case StepKind::kColours:
      if (action.given == 1) return screen_.SetColours(action.foreground);
      if (action.given == 2) return screen_.SetColours(action.foreground, action.background);
      return screen_.SetColours(action.foreground, action.background, action.border);
    case StepKind::kKeyLineOff:
      return screen_.HideKeyLine();
    case StepKind::kClear:
      return screen_.ClearScreen();
    case StepKind::kMove:
      return screen_.MoveCursor(action.row, action.column);
    case StepKind::kText:
      printer_.BeginPrint();
      return printer_.PrintText(action.text, action.ending);
    case StepKind::kTabText:
      printer_.BeginPrint();
      printer_.PrintTab(action.column);
      return printer_.PrintText(action.text, action.ending);
    case StepKind::kEmptyLine:
      printer_.BeginPrint();
      return printer_.PrintText("", Ending::EndOfLine);
    case StepKind::kNumber:
      printer_.BeginPicturePrint(action.picture);
      return printer_.PrintNumber(arguments[action.argument], action.ending);
    case StepKind::kPlainNumber:
      printer_.BeginPrint();
      return printer_.PrintNumber(arguments[action.argument], action.ending);
  }
}

SimulationScreen::Pending& SimulationScreen::Begin(std::span<const Step> actions, const Arguments& arguments) {
  std::uint8_t free = 0;
  while (std::find(order_.begin(), order_.begin() + pendingCount_, free) != order_.begin() + pendingCount_) ++free;
  Pending& pending = records_[free];
  pending.actions = actions;
  pending.arguments = arguments;
  pending.colours = screen_.Colours();
  pending.done = 0;
  pending.carried = 0;
  order_[pendingCount_++] = free;
  return pending;
}

// A later run of a table writes every cell an earlier one wrote: its fields
// stand where the earlier ones stood and are as wide or wider (the count
// always fills its field, and tallies never decrease). So the earlier run
// need not be carried out; a run still in progress keeps its predecessor.
void SimulationScreen::Complete(Pending& pending) {
  pending.done = static_cast<std::uint8_t>(pending.actions.size());
  std::uint8_t kept = 0;
  for (std::uint8_t i = 0; i < pendingCount_; ++i) {
    Pending& earlier = records_[order_[i]];
    if (&earlier != &pending && earlier.actions.data() == pending.actions.data()) continue;
    order_[kept++] = order_[i];
  }
  pendingCount_ = kept;
}

void SimulationScreen::CarryOut() {
  if (pendingCount_ == 0) return;
  const platform::VideoAdapter::HoldFrames hold(screen_.Display());
  std::uint8_t kept = 0;
  for (std::uint8_t i = 0; i < pendingCount_; ++i) {
    Pending& pending = records_[order_[i]];
    screen_.RestoreColours(pending.colours);
    for (std::size_t k = pending.carried; k < pending.done; ++k) Apply(pending.actions[k], pending.arguments);
    pending.carried = pending.done;
    pending.colours = screen_.Colours();
    if (pending.done < pending.actions.size()) order_[kept++] = order_[i];  // still running
  }
  pendingCount_ = kept;
}

}  // namespace talmorven::screen
