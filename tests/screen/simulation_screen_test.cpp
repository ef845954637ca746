#include "screen/simulation_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/simulator.h"
#include "platform/machine.h"
#include "screen/screen_support.h"
#include "support/fakes.h"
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

enum class Operation { Prepare, Start, DrawResult, WinningDraw, EndMessage, Restore };

// Forwards to the real screen, lets the test look after each operation, and
// can keep chosen drawings off the screen so that long runs stay fast.
class Tap final : public sim::SimulationView {
 public:
  void PrepareScreen() override {
    inner->PrepareScreen();
    After(Operation::Prepare);
  }
  void ShowStartScreen(const sim::Combination& s) override {
    inner->ShowStartScreen(s);
    After(Operation::Start);
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
    ++drawing;
    lastCount = count;
    lastTallies = t;
    if (Shown()) inner->ShowDrawResult(count, d, t);
    After(Operation::DrawResult);
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& s) override {
    ++wins;
    if (Shown()) inner->ShowWinningDraw(hits, s);
    After(Operation::WinningDraw);
  }
  void ShowEndMessage() override { ADD_FAILURE() << "no drawing of the reference run hits six"; }
  void RestoreScreen() override { ADD_FAILURE() << "no drawing of the reference run hits six"; }

  std::function<bool(std::uint64_t)> show;  // which drawings reach the screen; all when unset
  std::function<void(Operation)> after;
  std::uint64_t drawing = 0, wins = 0;
  sim::Single lastCount = 0;
  sim::Tallies lastTallies{};

 private:
  bool Shown() const { return !show || show(drawing); }
  void After(Operation op) {
    if (after) after(op);
  }

 public:
  sim::SimulationView* inner = nullptr;
};

// The whole program over the in-memory machine, launched in 40-column colour
// text so that the end keeps the simulator's screen; F1 goes in as a
// key-down, as a user's would.
struct ReferenceRun {
  ReferenceRun() {
    view.inner = &simulator.Screen();
    machine.video.SetMode(1);
  }

  // Runs until the exit key ends the run; false if it ended some other way.
  bool RunUntilExitKey() { return simulator.Run().status == 0; }
  void PressF1() { machine.keyboard.KeyDown(platform::keys::kF1, 0); }
  // The screen as a frame would show it now: writes put off are carried out first.
  Frame Screen() {
    simulator.Flush();
    return machine.video.Capture();
  }

  platform::Machine machine;
  Tap view;
  app::Simulator<> simulator{machine, {.view = &view}};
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

// The screen on its own, driven with chosen values.
struct ScreenRun {
  ScreenRun() { machine.keyboard.SetKeyDownHook(&simulator.Trap()); }
  platform::Machine machine;  // launched in 80 columns
  app::Simulator<> simulator{machine};
  SimulationScreen& screen = simulator.Screen();
  const TextScreen& text = simulator.Text();
};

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
    run.simulator.Flush();  // what a frame would show
    EXPECT_EQ(run.text.Foreground(), c.foreground);
    EXPECT_EQ(run.text.Background(), c.background);
    EXPECT_EQ(run.text.Border(), c.border);
    EXPECT_EQ(run.text.CursorRow(), c.row);
    EXPECT_EQ(run.text.CursorColumn(), c.column);
    EXPECT_EQ(run.text.Width(), c.width);
    const Frame frame = run.machine.video.Capture();
    EXPECT_EQ(frame.Columns(), c.width);
    EXPECT_EQ(frame.border, 11);
    EXPECT_EQ(frame.cursorRow + 1, c.row);  // the display shows the cursor where the screen has it
    EXPECT_EQ(frame.cursorColumn + 1, c.column);
  }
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
      {"PrintCombination", [](SimulationScreen& s) { s.PrintCombination(kSelected); }, 6 + 1 + 1},
      {"ShowExitBar", [](SimulationScreen& s) { s.ShowExitBar(); }, 4 + 1},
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
}

// Ends the run at the poll a test chose.
struct StopAtPoll final : sim::ExitHandler {
  [[noreturn]] void ExitKeyHandler() override { throw talmorven::testing::StopRun{}; }
};

// A field an operation writes, with its text before and after the operation.
struct Field {
  int row, column;
  std::string before, after;
};

std::string Right(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// The six fields of a combination on a row.
std::vector<Field> CombinationFields(int row, std::array<int, 6> before, std::array<int, 6> after) {
  std::vector<Field> fields;
  for (int i = 0; i < 6; ++i) fields.push_back({row, 14 + 4 * i, Right(before[i], 4), Right(after[i], 4)});
  return fields;
}

sim::Combination Numbers(std::array<int, 6> n) {
  return {sim::Single(n[0]), sim::Single(n[1]), sim::Single(n[2]), sim::Single(n[3]), sim::Single(n[4]),
          sim::Single(n[5])};
}

// F1 acted on at any boundary of an operation: every field is either wholly
// old or wholly new, the new ones are a prefix in the order of the steps, and
// there is a boundary between every two fields and after the last.
TEST(SimulationScreen, ExitKeyAtAnyBoundaryLeavesOnlyWholeSteps) {
  const std::array<int, 6> oldDrawn{1, 2, 3, 4, 5, 6}, newDrawn{41, 32, 24, 12, 22, 19};
  const std::array<int, 6> oldWin{1, 2, 3, 4, 5, 6}, newWin{11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    std::function<void(SimulationScreen&)> before, operation;
    std::vector<Field> fields;
  };
  std::vector<Field> startFields{{2, 11, std::string(19, ' '), "TALMORVEN ZORINDALE"},
                                 {4, 1, std::string(19, ' '), "  Original list ..."}};
  for (const Field& f : CombinationFields(6, {0, 0, 0, 0, 0, 0}, {9, 10, 16, 22, 27, 41}))
    startFields.push_back({f.row, f.column, "    ", f.after});
  startFields.push_back({9, 6, std::string(27, ' '), "Count         Selected List"});
  startFields.push_back({15, 3, std::string(36, ' '), "3 HITS .. 4 HITS .. 5 HITS .. 6 HITS"});
  startFields.push_back({19, 3, std::string(36, ' '), "# Hits     Last winning combination:"});
  startFields.push_back({24, 12, std::string(18, ' '), "PRESS  F1  TO EXIT"});

  std::vector<Field> drawFields{{11, 1, Right(1, 10), "    12,345"}};
  for (const Field& f : CombinationFields(11, oldDrawn, newDrawn)) drawFields.push_back(f);
  for (int i = 0; i < 4; ++i) drawFields.push_back({17, 2 + 10 * i, Right(0, 6), Right(7 + i, 6)});

  std::vector<Field> winFields{{21, 6, " 3 ", " 5 "}};
  for (const Field& f : CombinationFields(21, oldWin, newWin)) winFields.push_back(f);

  const auto prepare = [](SimulationScreen& s) { s.PrepareScreen(); };
  const auto start = [=](SimulationScreen& s) {
    prepare(s);
    s.ShowStartScreen(kSelected);
  };
  const auto oldDraw = [=](SimulationScreen& s) {
    start(s);
    s.ShowDrawResult(1, Numbers(oldDrawn), {0, 0, 0, 0});
  };
  const Case kCases[] = {
      {"ShowStartScreen", prepare, [](SimulationScreen& s) { s.ShowStartScreen(kSelected); }, startFields},
      {"ShowDrawResult", oldDraw, [=](SimulationScreen& s) { s.ShowDrawResult(12345, Numbers(newDrawn), {7, 8, 9, 10}); },
       drawFields},
      {"ShowWinningDraw",
       [=](SimulationScreen& s) {
         oldDraw(s);
         s.ShowWinningDraw(3, Numbers(oldWin));
       },
       [=](SimulationScreen& s) { s.ShowWinningDraw(5, Numbers(newWin)); }, winFields},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::set<std::size_t> doneCounts;
    for (std::uint64_t k = 1;; ++k) {
      platform::Machine machine;
      TextScreen text(machine.video, machine.process);
      Printer printer(text);
      talmorven::testing::CountingTrap trap;
      StopAtPoll stop;
      trap.ArmExitKey(stop);
      SimulationScreen screen(text, printer, trap);
      c.before(screen);
      trap.endAtPoll = trap.polls + k;
      bool stopped = false;
      try {
        c.operation(screen);
      } catch (const talmorven::testing::StopRun&) {
        stopped = true;
      }
      screen.Flush();  // what a frame would show
      const Frame frame = machine.video.Capture();
      std::size_t done = 0;
      for (std::size_t i = 0; i < c.fields.size(); ++i) {
        const Field& f = c.fields[i];
        const std::string now = Text(frame, f.row, f.column, static_cast<int>(f.after.size()));
        if (now == f.after && done == i) {
          ++done;
        } else {
          ASSERT_EQ(now, f.before) << "poll " << k << ": field " << i << " is neither whole nor untouched, or out of order";
        }
      }
      doneCounts.insert(done);
      if (!stopped) {
        EXPECT_EQ(done, c.fields.size());
        break;
      }
    }
    for (std::size_t n = 0; n <= c.fields.size(); ++n) EXPECT_TRUE(doneCounts.count(n)) << n << " fields done never seen";
  }
}

}  // namespace
}  // namespace talmorven::screen
