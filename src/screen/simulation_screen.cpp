#include "screen/simulation_screen.h"

#include <algorithm>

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

// The two tables below run after every drawing and are deferred (see
// deferred_tables.h and deferred_fields.h): a field keeps only its latest
// value, and an earlier run is never written. That holds because each field
// stands in one place and its text never shrinks: pictures are fixed widths,
// the count always fills its field, tallies never decrease (so a "%" field
// only widens), drawn numbers (1 to 49) fit "####", and a hit count (3 to 6)
// prints in three columns. Places and widths are checked below when the
// program is compiled, the values by the tests (steps.h lists which). A field
// added here must keep to the same rule.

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

// Row 21: the hit count in the colours left in force (ShowWinningDraw only
// ever follows a whole ShowDrawResult), the sorted drawing.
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

// The draw result may follow the start screen or either deferred table: its
// first polls stand where the step before left the screen.
constexpr auto kDrawResultDeferred = DeriveDeferred<kDrawResultActions>(0);
constexpr auto kWinningDrawDeferred = DeriveDeferred<kWinningDrawActions>(1, kDrawResultDeferred.end.pen);
static_assert(FieldsApart(kDrawResultDeferred.fields) && FieldsApart(kWinningDrawDeferred.fields));

// The arguments of a combination alone.
StepRunner::Arguments ArgumentsOf(const sim::Combination& numbers) {
  StepRunner::Arguments arguments{};
  std::copy(numbers.begin(), numbers.end(), arguments.begin());
  return arguments;
}

}  // namespace

SimulationScreen::SimulationScreen(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap)
    : screen_(screen),
      runner_(screen, printer, trap),
      deferred_(screen, printer, trap, {DrawResultFields(), WinningDrawFields()}) {
  screen_.SetPendingWrites(this);
}

SimulationScreen::~SimulationScreen() { screen_.SetPendingWrites(nullptr); }

std::span<const DeferredField> SimulationScreen::DrawResultFields() { return kDrawResultDeferred.fields; }
std::span<const DeferredField> SimulationScreen::WinningDrawFields() { return kWinningDrawDeferred.fields; }
std::span<const Step> SimulationScreen::DrawResultSteps() { return kDrawResultActions; }
std::span<const Step> SimulationScreen::WinningDrawSteps() { return kWinningDrawActions; }

void SimulationScreen::RunNow(std::span<const Step> actions, const StepRunner::Arguments& arguments) {
  deferred_.WriteOut();
  runner_.RunNow(actions, arguments);
}

void SimulationScreen::PrepareScreen() { RunNow(kPrepareActions, {}); }

void SimulationScreen::ShowStartScreen(const sim::Combination& selected) {
  RunNow(kStartScreenActions, ArgumentsOf(selected));
}

void SimulationScreen::ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn,
                                      const sim::Tallies& tallies) {
  deferred_.Run<kDrawResultDeferred>([&](std::uint8_t argument) {
    if (argument == kCount) return drawCount;
    return argument < kTallies ? drawn[argument - kDrawn] : tallies[argument - kTallies];
  });
}

void SimulationScreen::ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) {
  deferred_.Run<kWinningDrawDeferred>([&](std::uint8_t argument) {
    return argument == kHits ? hitCount : sorted[argument - kSorted];
  });
}

void SimulationScreen::ShowEndMessage() { RunNow(kEndMessageActions, {}); }

void SimulationScreen::RestoreScreen() { RunNow(kRestoreActions, {}); }

void SimulationScreen::PrintCombination(const sim::Combination& numbers) {
  RunNow(kCombinationActions, ArgumentsOf(numbers));
}

void SimulationScreen::ShowExitBar() { RunNow(kExitBarActions, {}); }

}  // namespace talmorven::screen
