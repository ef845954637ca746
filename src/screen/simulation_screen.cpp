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

enum : std::size_t { kDrawLane = 0, kWinLane = 1 };

using Arguments = StepRunner::Arguments;

// The arguments of a combination alone.
Arguments ArgumentsOf(const sim::Combination& numbers) {
  Arguments arguments{};
  std::copy(numbers.begin(), numbers.end(), arguments.begin());
  return arguments;
}

}  // namespace

void SimulationScreen::PrepareScreen() { runner_.RunNow(kPrepareActions, {}); }

void SimulationScreen::ShowStartScreen(const sim::Combination& selected) {
  runner_.RunNow(kStartScreenActions, ArgumentsOf(selected));
}

void SimulationScreen::ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn,
                                      const sim::Tallies& tallies) {
  runner_.RunLater<kDrawResultActions, kDrawLane>([&](Arguments& arguments) {
    arguments[kCount] = drawCount;
    for (std::size_t i = 0; i < drawn.size(); ++i) arguments[kDrawn + i] = drawn[i];
    for (std::size_t i = 0; i < tallies.size(); ++i) arguments[kTallies + i] = tallies[i];
  });
}

void SimulationScreen::ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) {
  runner_.RunLater<kWinningDrawActions, kWinLane>([&](Arguments& arguments) {
    arguments[kHits] = hitCount;
    for (std::size_t i = 0; i < sorted.size(); ++i) arguments[kSorted + i] = sorted[i];
  });
}

void SimulationScreen::ShowEndMessage() { runner_.RunNow(kEndMessageActions, {}); }

void SimulationScreen::RestoreScreen() { runner_.RunNow(kRestoreActions, {}); }

void SimulationScreen::PrintCombination(const sim::Combination& numbers) {
  runner_.RunNow(kCombinationActions, ArgumentsOf(numbers));
}

void SimulationScreen::ShowExitBar() { runner_.RunNow(kExitBarActions, {}); }

}  // namespace talmorven::screen
