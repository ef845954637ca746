#include "screen/simulation_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/simulator.h"
#include "platform/machine.h"
#include "screen/screen_support.h"
#include "screen/simulation_tables.h"
#include "screen/step_runner.h"
#include "support/fakes.h"
#include "support/in_memory_run.h"
#include "support/long_test.h"

namespace talmorven::screen {
namespace {

using platform::Frame;
using test::RowAttributes;
using test::RowText;
using test::Text;

constexpr std::uint8_t kYellowOnBrown = 0x6E;
constexpr std::uint8_t kBlackOnBrown = 0x60;
constexpr std::uint8_t kWhiteOnBrown = 0x6F;
constexpr std::uint8_t kBlackOnCyan = 0x30;

const sim::Combination kSelected{9, 10, 16, 22, 27, 41};

// Columns first..last of a row written in one attribute; every other cell
// keeps the yellow on brown of the clearing.
struct Span {
  int row, first, last;
  std::uint8_t attribute;
};

// The spans that every screen after the start screen has.
std::vector<Span> StartSpans() {
  return {{6, 14, 37, kBlackOnBrown}, {24, 10, 31, kBlackOnCyan}};
}

// Draw result and winning row spans; `tallyEnds` are the last columns of the four tally fields.
std::vector<Span> DrawSpans(int countLast, std::array<int, 4> tallyEnds) {
  std::vector<Span> spans = StartSpans();
  spans.push_back({11, 1, countLast, kBlackOnBrown});
  spans.push_back({11, 14, 37, kWhiteOnBrown});
  const int starts[] = {2, 12, 22, 32};
  for (int i = 0; i < 4; ++i) spans.push_back({17, starts[i], tallyEnds[i], kBlackOnBrown});
  spans.push_back({21, 6, 8, kBlackOnBrown});
  spans.push_back({21, 14, 37, kWhiteOnBrown});
  return spans;
}

// Compares a 40-column frame cell by cell: rows 1 to 24 from the text (the
// bars only mark the edges), row 25 all code 0, attributes from the spans.
void ExpectScreen(const Frame& frame, const std::array<std::string_view, 24>& rows, const std::vector<Span>& spans) {
  ASSERT_EQ(frame.Columns(), 40);
  EXPECT_EQ(frame.border, 11);
  const auto hex = [](std::uint8_t attribute) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", attribute);
    return std::string(text);
  };
  std::array<std::string, 25> attributes;
  for (auto& row : attributes)
    for (int column = 0; column < 40; ++column) row += hex(kYellowOnBrown);
  for (const Span& s : spans)
    for (int column = s.first; column <= s.last; ++column)
      attributes[s.row - 1].replace(2 * (column - 1), 2, hex(s.attribute));
  for (int row = 1; row <= 25; ++row) {
    const std::string expected =
        row == 25 ? std::string(40, '\0') : std::string(rows[row - 1].substr(1, rows[row - 1].size() - 2));
    EXPECT_EQ(RowText(frame, row), expected) << "row " << row;
    EXPECT_EQ(RowAttributes(frame, row), attributes[row - 1]) << "attributes of row " << row;
  }
}

constexpr std::array<std::string_view, 24> kStartScreen{
    "|                                        |",  //
    "|          TALMORVEN ZORINDALE           |",  //
    "|                                        |",  //
    "|  Original list ...                     |",  //
    "|                                        |",  //
    "|                9  10  16  22  27  41   |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|     Count         Selected List        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS  |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|  # Hits     Last winning combination:  |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|           PRESS  F1  TO EXIT           |",  //
};

constexpr std::array<std::string_view, 24> kDrawingSixteen{
    "|                                        |",  //
    "|          TALMORVEN ZORINDALE           |",  //
    "|                                        |",  //
    "|  Original list ...                     |",  //
    "|                                        |",  //
    "|                9  10  16  22  27  41   |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|     Count         Selected List        |",  //
    "|                                        |",  //
    "|        16     10  17  11  22   5  16   |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS  |",  //
    "|                                        |",  //
    "|      1         0         0         0   |",  //
    "|                                        |",  //
    "|  # Hits     Last winning combination:  |",  //
    "|                                        |",  //
    "|      3         5  10  11  16  17  22   |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|           PRESS  F1  TO EXIT           |",  //
};

constexpr std::array<std::string_view, 24> kEndScreen{
    "|                                        |",  //
    "|          TALMORVEN ZORINDALE           |",  //
    "|                                        |",  //
    "|  Original list ...                     |",  //
    "|                                        |",  //
    "|                9  10  16  22  27  41   |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|     Count         Selected List        |",  //
    "|                                        |",  //
    "|12,345,678     41   9  27  10  22  16   |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|                                        |",  //
    "|  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS  |",  //
    "|                                        |",  //
    "| %217,930  11,960       263         1   |",  //
    "|                                        |",  //
    "|  # Hits     Last winning combination:  |",  //
    "|                                        |",  //
    "|      6         9  10  16  22  27  41   |",  //
    "|                                        |",  //
    "|               THE END                  |",  //
    "|           PRESS  F1  TO EXIT           |",  //
};

using talmorven::testing::Operation;

// The whole program launched in 40-column colour text, so that the end keeps
// the simulator's screen; F1 goes in as a key-down, as a user's would.
struct ReferenceRun : talmorven::testing::InMemoryRun<> {
  ReferenceRun() : InMemoryRun(1) {
    view.before = [](Operation op) {
      if (op == Operation::EndMessage || op == Operation::Restore) {
        ADD_FAILURE() << "no drawing of the reference run hits six";
      }
    };
  }
  // Runs until the exit key ends the run; false if it ended some other way.
  bool RunUntilExitKey() {
    const auto exit = Run();
    return exit.has_value() && exit->status == 0;
  }
};

TEST(SimulationScreenRun, FOneRightAfterTheStartScreenLeavesTheExampleStartScreen) {
  ReferenceRun run;
  Frame atPress;
  run.view.after = [&](Operation op) {
    if (op != Operation::Start) return;
    atPress = run.Screen();
    run.PressF1();
  };
  ASSERT_TRUE(run.RunUntilExitKey());
  EXPECT_EQ(run.view.drawing, 0u);
  EXPECT_EQ(atPress.mode, 1);  // 40-column colour text
  ExpectScreen(atPress, kStartScreen, StartSpans());  // rows 11, 17 and 21 still empty
  // Nothing was drawn after the press: the end's line end on row 24 only
  // moved the text window up by a row.
  const Frame frame = run.Screen();
  EXPECT_EQ(frame.mode, 1);
  for (int row = 1; row < 24; ++row) EXPECT_EQ(RowText(frame, row), RowText(atPress, row + 1)) << "row " << row;
}

TEST(SimulationScreenRun, DrawingSixteenMatchesTheExampleAndTheNextDrawingLeavesTheWinningRow) {
  ReferenceRun run;
  Frame afterSixteen;
  run.view.after = [&](Operation op) {
    if (op == Operation::WinningDraw && run.view.drawing == 16) afterSixteen = run.Screen();
    if (op == Operation::DrawResult && run.view.drawing == 17) run.PressF1();
  };
  ASSERT_TRUE(run.RunUntilExitKey());
  ASSERT_EQ(run.view.drawing, 17u);
  ASSERT_EQ(run.view.wins, 1u);                                     // drawing 16 was the first winner
  ASSERT_EQ(run.view.lastTallies, (sim::Tallies{1, 0, 0, 0}));  // and drawing 17 is none
  ExpectScreen(afterSixteen, kDrawingSixteen, DrawSpans(10, {7, 17, 27, 37}));

  const Frame frame = run.Screen();
  EXPECT_EQ(Text(frame, 11, 1, 10), "        17");
  for (int row = 1; row <= 25; ++row) {
    if (row == 11) continue;
    EXPECT_EQ(RowText(frame, row), RowText(afterSixteen, row)) << "row " << row;
    EXPECT_EQ(RowAttributes(frame, row), RowAttributes(afterSixteen, row)) << "row " << row;
  }
}

// One run past the count's limit; only the drawings looked at reach the screen.
TALMORVEN_LONG_TEST(SimulationScreenRun, OverflowingTallyAndTheLargestCountShowAsTheyShould) {
  struct Check {
    std::uint64_t drawing;
    int row, column;
    std::string text;
  };
  const Check kChecks[] = {
      {1, 11, 1, "         1"},
      {1, 17, 1, "      0         0         0         0   "},
      {5'650'707, 17, 1, " 99,999 "},
      {5'650'708, 17, 1, " %100,000  "},  // columns 2 to 9, widened to the right
      {16'777'215, 11, 1, "16,777,215"},
      {16'777'216, 11, 1, "16,777,216"},
      {16'777'217, 11, 1, "16,777,216"},  // the count stays at its limit
  };
  const std::uint64_t last = 16'777'217;
  ReferenceRun run;
  std::vector<std::string> seen;
  std::vector<std::string> attributes;
  std::vector<sim::Single> threeHits, counts;
  const auto checked = [&](std::uint64_t d) {
    for (const Check& c : kChecks)
      if (c.drawing == d) return true;
    return false;
  };
  run.view.show = [&](std::uint64_t d) {
    if (!checked(d)) return false;
    run.machine.video.Blank(10, 10, {'?', 0});  // so that a count left from before cannot pass
    return true;
  };
  run.view.after = [&](Operation op) {
    const std::uint64_t d = run.view.drawing;
    if (op != Operation::DrawResult || !checked(d)) return;
    const Frame frame = run.Screen();
    for (const Check& c : kChecks) {
      if (c.drawing != d) continue;
      seen.push_back(Text(frame, c.row, c.column, static_cast<int>(c.text.size())));
      attributes.push_back(RowAttributes(frame, c.row).substr(2 * (c.column - 1), 2 * c.text.size()));
    }
    threeHits.push_back(run.view.lastTallies[0]);
    counts.push_back(run.view.lastCount);
    if (d == last) run.PressF1();
  };
  ASSERT_TRUE(run.RunUntilExitKey());
  ASSERT_EQ(run.view.drawing, last);
  ASSERT_EQ(seen.size(), std::size(kChecks));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], kChecks[i].text) << kChecks[i].drawing;
  // The values behind the checks: the tally passes 99,999 and the count stops at 2^24.
  EXPECT_EQ(threeHits[1], 99999);
  EXPECT_EQ(threeHits[2], 100000);
  EXPECT_EQ(counts[4], 16777216);
  EXPECT_EQ(counts[5], 16777216);
  EXPECT_EQ(attributes[3], "6E6060606060606060" "6E6E");  // the whole "%100,000" black on brown
  EXPECT_EQ(attributes[5], "60606060606060606060");
}

// The screen on its own, driven with chosen values; launched in 80 columns.
using ScreenRun = talmorven::testing::InMemoryRun<>;

// What each operation leaves in force, from a run that reaches its end.
TEST(SimulationScreen, ColoursInForceAndCursorAfterEachOperation) {
  struct Case {
    const char* name;
    std::function<void(SimulationScreen&)> call;
    int foreground, background, border, row, column, width;
  };
  const Case kCases[] = {
      {"PrepareScreen", [](SimulationScreen& s) { s.PrepareScreen(); }, 14, 6, 11, 1, 1, 40},
      {"ShowStartScreen", [](SimulationScreen& s) { s.ShowStartScreen(kSelected); }, 0, 6, 11, 24, 32, 40},
      {"ShowDrawResult",
       [](SimulationScreen& s) { s.ShowDrawResult(12345678, {41, 9, 27, 10, 22, 16}, {217930, 11960, 263, 1}); }, 0,
       6, 11, 18, 1, 40},
      {"ShowWinningDraw", [](SimulationScreen& s) { s.ShowWinningDraw(6, kSelected); }, 15, 6, 11, 22, 1, 40},
      {"ShowEndMessage", [](SimulationScreen& s) { s.ShowEndMessage(); }, 15, 6, 11, 24, 1, 40},
      {"RestoreScreen", [](SimulationScreen& s) { s.RestoreScreen(); }, 6, 6, 11, 1, 1, 80},
  };
  ScreenRun run;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.call(run.screen);
    run.simulator.WritePending();  // what a frame would show
    EXPECT_EQ(run.text.Colours().foreground, c.foreground);
    EXPECT_EQ(run.text.Colours().background, c.background);
    EXPECT_EQ(run.text.Colours().border, c.border);
    EXPECT_EQ(run.text.Cursor().row, c.row);
    EXPECT_EQ(run.text.Cursor().column, c.column);
    EXPECT_EQ(run.text.Width(), c.width);
    const Frame frame = run.machine.video.Capture();
    EXPECT_EQ(frame.Columns(), c.width);
    EXPECT_EQ(frame.border, 11);
    EXPECT_EQ(frame.cursor.row + 1, c.row);  // the display shows the cursor where the screen has it
    EXPECT_EQ(frame.cursor.column + 1, c.column);
  }
}

// The text screen's flush renders the deferred fields of the simulator's
// screen on it, and only while that screen lives: one that outlives it
// flushes alone (under ASan, a call into the screen gone would be reported).
TEST(SimulationScreen, TheTextScreensFlushRendersTheFieldsWhileTheScreenLives) {
  test::ScreenRig rig;
  talmorven::testing::CountingTrap trap;
  {
    SimulationScreen screen(rig.screen, rig.printer, trap);
    screen.PrepareScreen();
    screen.ShowStartScreen(kSelected);
    screen.ShowDrawResult(12345, {41, 9, 27, 10, 22, 16}, {7, 0, 0, 0});
    EXPECT_EQ(Text(rig.video.Capture(), 11, 1, 10), std::string(10, ' '));  // stored, not yet written
    rig.screen.WritePending();
    EXPECT_EQ(Text(rig.video.Capture(), 11, 1, 10), "    12,345");
  }
  rig.screen.SetCursorPosition({3, 5});
  rig.screen.WritePending();
  const Frame frame = rig.video.Capture();
  EXPECT_EQ(Text(frame, 11, 1, 10), "    12,345");
  EXPECT_EQ(frame.cursor.row * 100 + frame.cursor.column, 204);
}

TEST(SimulationScreen, EndScreenMatchesTheExampleAndRestoreGivesEightyColumnsBrownOnBrown) {
  ScreenRun run;
  run.screen.PrepareScreen();
  run.screen.ShowStartScreen(kSelected);
  run.screen.ShowDrawResult(12345678, {41, 9, 27, 10, 22, 16}, {217930, 11960, 263, 1});
  run.screen.ShowWinningDraw(6, kSelected);
  run.screen.ShowEndMessage();
  std::vector<Span> spans = DrawSpans(10, {9, 17, 27, 37});
  spans.push_back({23, 1, 22, kWhiteOnBrown});  // "THE END" in the colours ShowWinningDraw left
  ExpectScreen(run.machine.video.Capture(), kEndScreen, spans);

  run.screen.RestoreScreen();
  const Frame frame = run.machine.video.Capture();
  EXPECT_EQ(frame.mode, 3);
  std::string brownOnBrown;
  for (int column = 0; column < 80; ++column) brownOnBrown += "66";
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(frame, row), std::string(80, row == 25 ? '\0' : ' ')) << row;
    EXPECT_EQ(RowAttributes(frame, row), brownOnBrown) << row;
  }
  EXPECT_EQ(frame.border, 11);
}

// One poll before every step and one before returning; a combination's
// numbers are steps of their own, and nested routines poll for their steps too.
TEST(SimulationScreen, PollsBeforeEveryStepAndBeforeReturning) {
  struct Case {
    const char* name;
    std::function<void(SimulationScreen&)> call;
    std::uint64_t polls;
  };
  const Case kCases[] = {
      {"PrepareScreen", [](SimulationScreen& s) { s.PrepareScreen(); }, 3 + 1},
      {"ShowStartScreen", [](SimulationScreen& s) { s.ShowStartScreen(kSelected); }, 17 + 1 + 8 + 5},
      {"ShowDrawResult", [](SimulationScreen& s) { s.ShowDrawResult(1, kSelected, {0, 0, 0, 0}); }, 7 + 8 + 1 + 8},
      {"ShowWinningDraw", [](SimulationScreen& s) { s.ShowWinningDraw(3, kSelected); }, 5 + 1 + 8},
      {"ShowEndMessage", [](SimulationScreen& s) { s.ShowEndMessage(); }, 2 + 1},
      {"RestoreScreen", [](SimulationScreen& s) { s.RestoreScreen(); }, 3 + 1},
  };
  platform::Machine machine;
  TextScreen text(machine.video, machine.process);
  Printer printer(text);
  talmorven::testing::CountingTrap trap;  // counts every poll, ends nothing
  SimulationScreen screen(text, printer, trap);
  for (const Case& c : kCases) {
    const std::uint64_t before = trap.polls;
    c.call(screen);
    EXPECT_EQ(trap.polls - before, c.polls) << c.name;
  }
  // The parts the operations call, run alone.
  StepRunner runner(text, printer, trap);
  std::uint64_t before = trap.polls;
  runner.RunNow(tables::kCombinationActions, kSelected);
  EXPECT_EQ(trap.polls - before, 6u + 1 + 1) << "the combination";
  before = trap.polls;
  runner.RunNow(tables::kExitBarActions, {});
  EXPECT_EQ(trap.polls - before, 4u + 1) << "the exit bar";
}

}  // namespace
}  // namespace talmorven::screen
