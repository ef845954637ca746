// The program's start and end, and keys arriving at chosen moments, over the
// whole program on the in-memory machine.
#include "runtime/program.h"

#include <gtest/gtest.h>

#include <string>

#include "support/in_memory_run.h"
#include "support/key_trap_probe.h"
#include "support/keyboard_probe.h"

namespace talmorven::runtime {
namespace {

using platform::CursorShape;
using platform::Frame;
using testing::InMemoryRun;
using testing::ScriptedGenerator;
using testing::SixHitsAtDrawing;
namespace keys = platform::keys;

// Row `row` (1-based) of a frame as text, over the frame's width.
std::string Row(const Frame& frame, int row) {
  std::string text;
  for (int column = 0; column < frame.Columns(); ++column) {
    const char c = static_cast<char>(frame.At({row - 1, column}).character);
    text += c == 0 ? ' ' : c;
  }
  return text;
}

// True when every cell of the frame's width is a blank in `attribute`.
bool Blank(const Frame& frame, std::uint8_t attribute) {
  for (int row = 0; row < platform::kRows; ++row)
    for (int column = 0; column < frame.Columns(); ++column) {
      const auto cell = frame.At({row, column});
      if ((cell.character != ' ' && cell.character != 0) || cell.attribute != attribute) return false;
    }
  return true;
}

TEST(Program, StartLeavesACleanTextScreenWithTheCursorOffAndTheTrapOff) {
  for (std::uint8_t launch = 0; launch < platform::kModeCount; ++launch) {
    InMemoryRun<> run(launch);
    run.machine.video.WriteCell({3, 3}, {'x', 0x4F});
    run.program.StartProgram();
    const Frame frame = run.Screen();
    EXPECT_EQ(frame.mode, StartupModeFor(launch));
    EXPECT_TRUE(Blank(frame, 0x07)) << int{launch};
    EXPECT_FALSE(frame.cursorVisible);
    EXPECT_EQ(run.text.Width(), frame.Columns());
    EXPECT_EQ(testing::KeyTrapProbe::FlagsOf(run.trap),
              (testing::KeyTrapFlags{.enabled = false, .suspended = false, .pending = false, .ready = false}));
    run.PressF1();  // not armed: an ordinary key
    EXPECT_EQ(run.trap.ReadKeyNoWait().view(), std::string_view("\0;", 2));
  }
}

// What an earlier program left in the display, a border and a cursor shape,
// goes at the start also when the launch mode is already the one the run uses.
TEST(Program, StartSwitchesTheModeEvenWhenInForceSoNothingLeftOverSurvives) {
  for (std::uint8_t launch = 0; launch < platform::kModeCount; ++launch) {
    SCOPED_TRACE(int{launch});
    InMemoryRun<> run(launch);
    run.machine.video.SetBorder(0x1C);
    run.machine.video.SetCursorVisible(true, CursorShape{0, 13});
    run.program.StartProgram();
    const Frame frame = run.Screen();
    EXPECT_EQ(frame.border, 0);
    EXPECT_EQ(frame.cursorShape, platform::ModeOf(StartupModeFor(launch)).cursor);
  }
}

// F1 at drawing 16, injected inside the screen operation: the run ends at its
// first boundary, and the end gives each launch mode back as it should.
TEST(Program, FOneEndsTheRunAndRestoresTheLaunchMode) {
  struct Case {
    std::uint8_t launch, endMode;
    bool cleared;        // the end switched modes and cleared the screen
    int cursorRow;       // 1-based, after the end
    CursorShape shape;
  };
  for (const Case& c : {Case{3, 3, true, 1, {6, 7}}, Case{1, 1, false, 19, {6, 7}}, Case{0, 0, false, 19, {6, 7}},
                        Case{2, 2, true, 1, {6, 7}}, Case{4, 0, false, 19, {6, 7}}, Case{5, 0, false, 19, {6, 7}},
                        Case{6, 2, true, 1, {6, 7}}, Case{7, 7, false, 19, {11, 12}}}) {
    SCOPED_TRACE(int{c.launch});
    InMemoryRun<> run(c.launch);
    run.view.before = [&](testing::Operation op) {
      if (op == testing::Operation::DrawResult && run.view.lastCount == 16) run.PressF1();
    };
    const auto exit = run.Run();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    const sim::ProgramState& state = run.State();
    EXPECT_EQ(state.DrawCount, 16);  // no drawing after the poll that ended the run
    EXPECT_EQ(state.HitTally, (sim::Tallies{1, 0, 0, 0}));
    const Frame frame = run.Screen();
    EXPECT_EQ(frame.mode, c.endMode);
    EXPECT_TRUE(frame.cursorVisible);
    EXPECT_EQ(frame.cursorShape, c.shape);
    EXPECT_EQ(frame.cursor.row + 1, c.cursorRow);
    EXPECT_EQ(frame.cursor.column, 0);
    if (c.cleared) {
      EXPECT_TRUE(Blank(frame, 0x07));
    } else {
      // The simulator's screen stays, with drawing 15 the last one shown.
      EXPECT_NE(Row(frame, 2).find("TALMORVEN ZORINDALE"), std::string::npos);
      EXPECT_EQ(Row(frame, 11).substr(0, 10), "        15");
    }
    // The interception is gone: F1 is an ordinary key again.
    run.PressF1();
    EXPECT_TRUE(talmorven::testing::KeyboardProbe::HasKey(run.machine.keyboard));
  }
}

// The natural end, through a generator of the test's own: six hits, "THE END",
// a key, the 80-column brown screen, and the launch mode back.
TEST(Program, NaturalEndRestoresTheScreenForEachLaunchMode) {
  struct Case {
    std::uint8_t launch, endMode;
    int columns, cursorRow;
    std::uint8_t attribute;  // of the cleared screen
    CursorShape shape;
  };
  for (const Case& c : {Case{3, 3, 80, 2, 0x66, {6, 7}}, Case{1, 1, 40, 1, 0x07, {6, 7}},
                        Case{0, 0, 40, 1, 0x07, {6, 7}}, Case{2, 2, 80, 2, 0x66, {6, 7}},
                        Case{7, 7, 80, 2, 0x66, {11, 12}}}) {
    SCOPED_TRACE(int{c.launch});
    InMemoryRun<ScriptedGenerator> run(c.launch, SixHitsAtDrawing(3));
    std::string endScreen;
    run.view.after = [&](testing::Operation op) {
      if (op != testing::Operation::EndMessage) return;
      endScreen = Row(run.Screen(), 23);
      run.machine.keyboard.KeyDown(30, 'a');
    };
    const auto exit = run.Run();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(endScreen.substr(0, 22), "               THE END");
    EXPECT_EQ(run.State().PressedKey.view(), "a");
    EXPECT_EQ(run.State().HitTally, (sim::Tallies{0, 0, 0, 1}));
    const Frame frame = run.Screen();
    EXPECT_EQ(frame.mode, c.endMode);
    EXPECT_EQ(frame.Columns(), c.columns);
    EXPECT_TRUE(Blank(frame, c.attribute));
    EXPECT_TRUE(frame.cursorVisible);
    EXPECT_EQ(frame.cursorShape, c.shape);
    EXPECT_EQ(frame.cursor.row + 1, c.cursorRow);
  }
}

// Keys that arrive during the run wait for the final wait, in order.
TEST(Program, KeysFromTheRunEndTheFinalWait) {
  struct Case {
    const char* name;
    std::function<void(platform::Keyboard&)> during;  // at drawing 1
    std::string_view expected;
  };
  const Case kCases[] = {
      {"letter", [](platform::Keyboard& k) { k.KeyDown(30, 'a'); }, "a"},
      {"F2", [](platform::Keyboard& k) { k.KeyDown(keys::F(2), 0); }, std::string_view("\0<", 2)},
      {"cursor down", [](platform::Keyboard& k) { k.KeyDown(keys::kDown, 0); }, std::string_view("\0P", 2)},
      {"break before a letter",
       [](platform::Keyboard& k) {
         k.KeyDown(30, 'a');
         k.BreakRequest();
       },
       "\x03"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    InMemoryRun<ScriptedGenerator> run(3, SixHitsAtDrawing(2));
    run.view.before = [&](testing::Operation op) {
      if (op == testing::Operation::DrawResult && run.view.lastCount == 1) c.during(run.machine.keyboard);
    };
    const auto exit = run.Run();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(run.State().DrawCount, 2);  // the run went on after the key
    EXPECT_EQ(run.State().PressedKey.view(), c.expected);
  }
}

TEST(Program, FOneBeforeArmingIsReadAsZeroAndFiftyNine) {
  InMemoryRun<ScriptedGenerator> run(3, SixHitsAtDrawing(1));
  run.view.before = [&](testing::Operation op) {
    if (op == testing::Operation::Prepare) run.PressF1();
  };
  const auto exit = run.Run();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(run.State().PressedKey.view(), std::string_view("\0;", 2));
  EXPECT_EQ(run.Screen().At({0, 0}).attribute, 0x66);  // the restored brown screen
}

TEST(Program, TypedAheadKeyEndsTheFinalWaitAndFOneThereSkipsTheRestore) {
  {
    InMemoryRun<ScriptedGenerator> run(3, SixHitsAtDrawing(1));
    run.machine.keyboard.KeyDown(keys::kEnter, 13);  // before the program started
    const auto exit = run.Run();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(run.State().PressedKey.view(), "\r");
  }
  {
    InMemoryRun<ScriptedGenerator> run(1, SixHitsAtDrawing(1));
    run.view.after = [&](testing::Operation op) {
      if (op == testing::Operation::EndMessage) run.PressF1();
    };
    const auto exit = run.Run();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
    EXPECT_TRUE(run.State().PressedKey.empty());
    const Frame frame = run.Screen();
    EXPECT_EQ(frame.mode, 1);  // no RestoreScreen: still the simulator's 40 columns
    // The end's line break on row 24 scrolled the text window up by one.
    EXPECT_NE(Row(frame, 22).find("THE END"), std::string::npos);
    EXPECT_NE(Row(frame, 1).find("TALMORVEN ZORINDALE"), std::string::npos);
    EXPECT_EQ(frame.cursor.row + 1, 24);
  }
}

}  // namespace
}  // namespace talmorven::runtime
