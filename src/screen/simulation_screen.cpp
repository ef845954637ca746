#include "screen/simulation_screen.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace talmorven::screen {

namespace {

constexpr std::uint16_t kBlack = 0;
constexpr std::uint16_t kBrown = 6;
constexpr std::uint16_t kLightCyan = 11;  // as a background the cells show cyan
constexpr std::uint16_t kYellow = 14;
constexpr std::uint16_t kBrightWhite = 15;

constexpr std::string_view kTitle = "TALMORVEN ZORINDALE";
constexpr std::string_view kOriginalList = "  Original list ...";
constexpr std::string_view kCountHeading = "     Count         Selected List";
constexpr std::string_view kTallyHeading = "  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS";
constexpr std::string_view kWinningHeading = "  # Hits     Last winning combination:";
constexpr std::string_view kExitBar = "  PRESS  F1  TO EXIT  ";
constexpr std::string_view kTheEnd = "THE END";

constexpr NumberPicture kEntryPicture = "####";
constexpr NumberPicture kTallyPicture = "##,###";
constexpr NumberPicture kCountPicture = "######,###";

constexpr std::int16_t kTitleColumn = 11;
constexpr std::int16_t kTheEndColumn = 16;
constexpr std::uint16_t kCombinationColumn = 14;
constexpr std::uint16_t kSelectedRow = 6;
constexpr std::uint16_t kCountRow = 11;
constexpr std::uint16_t kHeadingRow = 15;
constexpr std::uint16_t kTallyRow = 17;
constexpr std::uint16_t kWinningHeadingRow = 19;
constexpr std::uint16_t kWinningRow = 21;
constexpr std::uint16_t kHitCountColumn = 6;
constexpr std::uint16_t kTheEndRow = 23;
constexpr std::uint16_t kExitBarRow = 24;
constexpr std::uint16_t kExitBarColumn = 10;
constexpr std::array<std::uint16_t, 4> kTallyColumns{2, 12, 22, 32};  // 3, 4, 5 and 6 hits

}  // namespace

void SimulationScreen::PrintCombination(const sim::Combination& numbers) {
  for (const sim::Single number : numbers) {
    Poll();
    printer_.BeginPicturePrint(kEntryPicture);
    printer_.PrintNumber(number, Ending::StayOnLine);
  }
  Poll();
  EmptyLine();
  Poll();
}

void SimulationScreen::ShowExitBar() {
  Poll();
  screen_.SetColours(kBlack, kLightCyan);
  Poll();
  screen_.MoveCursor(kExitBarRow, kExitBarColumn);
  Poll();
  printer_.BeginPrint();
  printer_.PrintText(kExitBar, Ending::StayOnLine);
  Poll();
  screen_.SetColours(kBlack, kBrown);
  Poll();
}

void SimulationScreen::PrepareScreen() {
  Poll();
  screen_.SetWidth(40);
  Poll();
  screen_.SetColours(kYellow, kBrown, kLightCyan);
  Poll();
  screen_.HideKeyLine();
  Poll();
}

void SimulationScreen::ShowStartScreen(const sim::Combination& selected) {
  Poll();
  screen_.ClearScreen();
  Poll();
  EmptyLine();
  Poll();
  printer_.BeginPrint();
  printer_.PrintTab(kTitleColumn);
  printer_.PrintText("", Ending::StayOnLine);
  printer_.PrintText(kTitle, Ending::EndOfLine);
  Poll();
  EmptyLine();
  Poll();
  printer_.BeginPrint();
  printer_.PrintText(kOriginalList, Ending::EndOfLine);
  Poll();
  screen_.MoveCursor(kSelectedRow, kCombinationColumn);
  Poll();
  screen_.SetColours(kBlack);
  Poll();
  PrintCombination(selected);
  Poll();
  screen_.SetColours(kYellow);
  Poll();
  EmptyLine();
  Poll();
  EmptyLine();
  Poll();
  printer_.BeginPrint();
  printer_.PrintText(kCountHeading, Ending::EndOfLine);
  Poll();
  screen_.MoveCursor(kHeadingRow, 1);
  Poll();
  printer_.BeginPrint();
  printer_.PrintText(kTallyHeading, Ending::EndOfLine);
  Poll();
  screen_.MoveCursor(kWinningHeadingRow, 1);
  Poll();
  printer_.BeginPrint();
  printer_.PrintText(kWinningHeading, Ending::EndOfLine);
  Poll();
  ShowExitBar();
  Poll();
}

void SimulationScreen::ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn,
                                      const sim::Tallies& tallies) {
  Poll();
  screen_.SetColours(kBlack);
  Poll();
  screen_.MoveCursor(kCountRow, 1);
  Poll();
  printer_.BeginPicturePrint(kCountPicture);
  printer_.PrintNumber(drawCount, Ending::EndOfLine);
  Poll();
  screen_.MoveCursor(kCountRow, kCombinationColumn);
  Poll();
  screen_.SetColours(kBrightWhite);
  Poll();
  PrintCombination(drawn);
  Poll();
  screen_.SetColours(kBlack);
  for (std::size_t i = 0; i < tallies.size(); ++i) {
    Poll();
    screen_.MoveCursor(kTallyRow, kTallyColumns[i]);
    Poll();
    printer_.BeginPicturePrint(kTallyPicture);
    printer_.PrintNumber(tallies[i], Ending::EndOfLine);
  }
  Poll();
}

void SimulationScreen::ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) {
  Poll();
  screen_.MoveCursor(kWinningRow, kHitCountColumn);
  Poll();
  printer_.BeginPrint();
  printer_.PrintNumber(hitCount, Ending::EndOfLine);
  Poll();
  screen_.MoveCursor(kWinningRow, kCombinationColumn);
  Poll();
  screen_.SetColours(kBrightWhite);
  Poll();
  PrintCombination(sorted);
  Poll();
}

void SimulationScreen::ShowEndMessage() {
  Poll();
  screen_.MoveCursor(kTheEndRow, 1);
  Poll();
  printer_.BeginPrint();
  printer_.PrintTab(kTheEndColumn);
  printer_.PrintText("", Ending::StayOnLine);
  printer_.PrintText(kTheEnd, Ending::EndOfLine);
  Poll();
}

void SimulationScreen::RestoreScreen() {
  Poll();
  screen_.SetWidth(80);
  Poll();
  screen_.SetColours(kBrown);
  Poll();
  screen_.ClearScreen();
  Poll();
}

// A statement of the empty text alone: the cursor goes to column 1 of the next row.
void SimulationScreen::EmptyLine() {
  printer_.BeginPrint();
  printer_.PrintText("", Ending::EndOfLine);
}

}  // namespace talmorven::screen
