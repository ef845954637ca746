/*
 * Drives a TextScreen over an emulated video adapter and checks both sides after a call: what the
 * screen remembers and what reached the display. Screen positions count from 1 while display cells
 * and the display's cursor count from 0, so the expectations shift by one when they cross over. A
 * typical test sets colours and cursor, fills the display with a marker character, makes the call,
 * then compares a captured Frame and a Settings snapshot with the expected values. A rejected
 * argument arrives as a ProcessExit exception, which lets a test inspect the display after the run
 * has ended.
 */
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "screen/screen_support.h"

namespace talmorven::screen {
namespace {

using platform::Cell;
using platform::Frame;
using test::Fill;
using test::RowText;
using test::ScreenRig;
using test::Text;

// The screen's own settings, compared as a whole.
struct Settings {
  // The three colour values are the numbers as given to SetColours, while attribute is the byte
  // formed from them. Row and column count from 1.
  int width, foreground, background, border, attribute, row, column;
  friend bool operator==(const Settings&, const Settings&) = default;
};

Settings SettingsOf(const TextScreen& s) {
  return {s.Width(), s.Colours().foreground, s.Colours().background, s.Colours().border, s.Colours().attribute, s.Cursor().row, s.Cursor().column};
}

// GoogleTest finds this overload through the argument's namespace and uses it when a comparison of
// Settings fails; without it the failure would show raw bytes.
void PrintTo(const Settings& s, std::ostream* os) {
  *os << "width " << s.width << ", colours " << s.foreground << "/" << s.background << "/" << s.border
      << ", attribute " << s.attribute << ", cursor " << s.row << "," << s.column;
}

// True when the display's cursor stands where the screen's does.
bool CursorShown(const ScreenRig& rig) {
  // A screen cursor at 7,8 has to appear on the display as 6,7.
  return rig.video.Cursor().row == rig.screen.Cursor().row - 1 &&
         rig.video.Cursor().column == rig.screen.Cursor().column - 1;
}

TEST(TextScreen, StartsFromTheDisplayWidthWithoutWritingToIt) {
  for (const std::uint8_t mode : std::initializer_list<std::uint8_t>{1, 3}) {
    platform::VideoAdapter video(mode);
    platform::Process process;
    // The cell, border and cursor are given values unlike a fresh display's, so a constructor that
    // cleared or reset the display would make the two captures differ.
    video.WriteCell({4, 4}, {'x', 0x1E});
    video.SetBorder(5);
    video.SetCursorPosition({7, 8});
    const Frame before = video.Capture();
    const TextScreen screen(video, process);
    EXPECT_EQ(video.Capture(), before);
    // Only the width comes from the display. The border is 0 although the display shows 5, and the
    // cursor is 1,1 although the display's stands elsewhere.
    EXPECT_EQ(SettingsOf(screen), (Settings{.width = video.Columns(), .foreground = 7, .background = 0, .border = 0,
                                          .attribute = 0x07, .row = 1, .column = 1}));
  }
}

// The attribute takes the foreground's low four bits, the background's low three bits shifted up
// by four, and bit 7 when the foreground is 16 or more. For 20 on 1 that is 0x04 + 0x10 + 0x80 =
// 0x94. A background above 7 loses its high bit in the attribute and adds 16 to the border value
// instead, so border 11 with background 11 goes out as 27.
TEST(TextScreen, SetColoursFormsAttributeAndBorderAndKeepsOmittedNumbers) {
  struct Case {
    std::vector<std::uint16_t> call;
    int foreground, background, border;
    // borderValue is what the adapter receives; the border field above is the number the screen
    // remembers, without the extra 16.
    std::uint8_t attribute, borderValue;
  };
  // One sequence: each call starts from what the one before left.
  const Case kCases[] = {
      {{14, 6, 11}, 14, 6, 11, 0x6E, 11},  // yellow on brown
      {{0}, 0, 6, 11, 0x60, 11},           // black on brown
      {{0, 11}, 0, 11, 11, 0x30, 27},      // light cyan background shows cyan; border gets 16 more
      {{0}, 0, 11, 11, 0x30, 27},          // background 11 is remembered as 11
      {{0, 6}, 0, 6, 11, 0x60, 11},
      {{15}, 15, 6, 11, 0x6F, 11},  // bright white on brown
      {{15, 6, 11}, 15, 6, 11, 0x6F, 11},
      {{6}, 6, 6, 11, 0x66, 11},  // brown on brown
      {{20, 1, 2}, 20, 1, 2, 0x94, 2},         // 16 to 31 blink
      {{31, 15, 15}, 31, 15, 15, 0xFF, 31},    // every bit at once
      {{0, 0, 0}, 0, 0, 0, 0x00, 0},
      // The last dark background and the first bright one.
      {{0, 7, 5}, 0, 7, 5, 0x70, 5},
      {{0, 8, 5}, 0, 8, 5, 0x00, 21},
  };
  // The rig has to outlive the loop: the second row passes only a foreground and expects
  // background 6 and border 11 from the first. Inserting or reordering rows changes what later
  // rows with omitted numbers should expect.
  ScreenRig rig;
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.call));
    // The length of the list selects how many arguments are passed, so omitted numbers are really
    // left out of the call rather than filled in here.
    switch (c.call.size()) {
      case 1: rig.screen.SetColours(c.call[0]); break;
      case 2: rig.screen.SetColours(c.call[0], c.call[1]); break;
      default: rig.screen.SetColours(c.call[0], c.call[1], c.call[2]); break;
    }
    EXPECT_EQ(rig.screen.Colours().foreground, c.foreground);
    EXPECT_EQ(rig.screen.Colours().background, c.background);
    EXPECT_EQ(rig.screen.Colours().border, c.border);
    EXPECT_EQ(rig.screen.Colours().attribute, c.attribute);
    EXPECT_EQ(rig.video.Border(), c.borderValue);
  }
}

TEST(TextScreen, NewColoursApplyOnlyToWhatIsWrittenOrClearedAfterwards) {
  ScreenRig rig;
  rig.screen.SetColours(14, 6);
  rig.screen.WriteCell({3, 5}, 'a');
  rig.screen.SetColours(0, 11);
  rig.screen.WriteCell({3, 6}, 'b');
  // The display's border is changed behind the screen's back, so the 16 expected below can only
  // come from the SetColours call that follows.
  rig.video.SetBorder(0);
  rig.screen.SetColours(0);  // the border value goes out again although it did not change
  const Frame frame = rig.video.Capture();
  // Screen cell 3,5 is display cell 2,4. It still holds 0x6E after two more colour changes, so
  // text already written is not recoloured.
  EXPECT_EQ(frame.At({2, 4}), (Cell{'a', 0x6E}));
  EXPECT_EQ(frame.At({2, 5}), (Cell{'b', 0x30}));
  EXPECT_EQ(frame.border, 16);  // border number 0, plus 16 for background 11
  EXPECT_EQ(rig.screen.Cursor().row, 1);  // WriteCell does not move the cursor
  EXPECT_EQ(rig.screen.Cursor().column, 1);
}

// Every rejected value: nothing of the screen changes, the error shows on a
// line of its own in the colours in force, and the run ends with a failure.
TEST(TextScreen, RejectedValuesChangeNothingAndEndTheRunWithIllegalFunctionCall) {
  struct Case {
    const char* name;
    std::function<void(TextScreen&)> call;
  };
  // The rows sit just outside the limits of 31, 15 and 15 for colours and 25 by 40 for the cursor,
  // with the other arguments valid. The sums with 256 would pass if cut to eight bits: 256 + 40
  // would become 40, the width already in force, and be accepted silently.
  const Case kCases[] = {
      {"SetColours(32)", [](TextScreen& s) { s.SetColours(32); }},
      {"SetColours(0, 16)", [](TextScreen& s) { s.SetColours(0, 16); }},
      {"SetColours(0, 6, 16)", [](TextScreen& s) { s.SetColours(0, 6, 16); }},
      {"SetColours(256 + 14)", [](TextScreen& s) { s.SetColours(256 + 14); }},  // not taken modulo 256
      {"SetColours(0, 65535)", [](TextScreen& s) { s.SetColours(0, 65535); }},
      {"MoveCursor(26, 1)", [](TextScreen& s) { s.MoveCursor(26, 1); }},
      {"MoveCursor(0, 1)", [](TextScreen& s) { s.MoveCursor(0, 1); }},
      {"MoveCursor(1, 0)", [](TextScreen& s) { s.MoveCursor(1, 0); }},
      {"MoveCursor(1, 41)", [](TextScreen& s) { s.MoveCursor(1, 41); }},
      {"MoveCursor(256 + 6, 1)", [](TextScreen& s) { s.MoveCursor(256 + 6, 1); }},
      {"SetWidth(50)", [](TextScreen& s) { s.SetWidth(50); }},
      {"SetWidth(0)", [](TextScreen& s) { s.SetWidth(0); }},
      {"SetWidth(256 + 40)", [](TextScreen& s) { s.SetWidth(256 + 40); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;  // 40 columns
    rig.screen.SetColours(14, 6, 11);
    // The cursor is left in the middle of row 5, so the message must first move on to row 6 to
    // have a line of its own.
    rig.screen.MoveCursor(5, 7);
    const Settings before = SettingsOf(rig.screen);
    const Frame screenBefore = rig.video.Capture();
    try {
      c.call(rig.screen);
      ADD_FAILURE() << "accepted";
      // Without an exception there is no message to look for, so the remaining checks are skipped
      // and the next case runs.
      continue;
    } catch (const platform::ProcessExit& exit) {
      EXPECT_NE(exit.status, 0);
      ASSERT_NE(exit.message, nullptr);
      EXPECT_STREQ(exit.message, "Illegal function call");
    }
    const Frame after = rig.video.Capture();
    EXPECT_EQ(after.mode, screenBefore.mode);
    EXPECT_EQ(after.border, screenBefore.border);
    // The message has 21 characters; the 22nd is the blank that was there before, which shows that
    // nothing follows the text.
    EXPECT_EQ(Text(after, 6, 1, 22), "Illegal function call ");
    EXPECT_EQ(after.At({5, 0}).attribute, 0x6E);
    for (int row = 1; row <= platform::kRows; ++row)
      if (row != 6) {
        EXPECT_EQ(RowText(after, row), RowText(screenBefore, row)) << "row " << row;
      }
    // The settings stay; only the cursor went on past the message.
    Settings expected = before;
    // From row 5 the message goes to row 6, and the line end after it leaves the cursor at the
    // start of row 7.
    expected.row = 7;
    expected.column = 1;
    EXPECT_EQ(SettingsOf(rig.screen), expected);
    EXPECT_TRUE(CursorShown(rig));
  }
}

TEST(TextScreen, ErrorMessageStartsALineAndScrollsAtTheBottom) {
  ScreenRig rig;
  Fill(rig.video, 1, 25, 'x', 0x07);
  // The cursor is already in column 1, so the message starts on row 24 itself and only the line
  // end after it scrolls.
  rig.screen.SetCursorPosition({24, 1});
  EXPECT_THROW(rig.screen.SetColours(99), platform::ProcessExit);
  const Frame frame = rig.video.Capture();
  // The x behind the 21 characters of the message shows that the rest of the line is not blanked
  // before writing.
  EXPECT_EQ(Text(frame, 23, 1, 22), "Illegal function callx");  // written on row 24, then scrolled up
  EXPECT_EQ(RowText(frame, 24), std::string(40, ' '));
  // Row 25 lies outside the scrolled area and keeps its text.
  EXPECT_EQ(RowText(frame, 25), std::string(40, 'x'));
  EXPECT_EQ(rig.screen.Cursor().row, 24);
  EXPECT_EQ(rig.screen.Cursor().column, 1);
}

TEST(TextScreen, MoveCursorAcceptsEveryCellOfTheScreenAndShowsTheCursorThere) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t row, column;
  };
  for (const Case& c : {Case{1, 25, 1}, Case{1, 1, 40}, Case{1, 24, 10}, Case{1, 1, 1}, Case{3, 1, 80},
                        Case{3, 25, 80}}) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column << " in mode " << int{c.mode});
    ScreenRig rig(c.mode);
    const Frame before = rig.video.Capture();
    rig.screen.MoveCursor(c.row, c.column);
    EXPECT_EQ(rig.screen.Cursor().row, c.row);
    EXPECT_EQ(rig.screen.Cursor().column, c.column);
    EXPECT_TRUE(CursorShown(rig));
    // Only the cells are compared, because the cursor itself is expected to move.
    EXPECT_EQ(rig.video.Capture().cells, before.cells);  // nothing written
  }
  ScreenRig rig(3);
  // The column limit follows the width: 80 is accepted in this mode, and 81 is the first column
  // refused.
  EXPECT_THROW(rig.screen.MoveCursor(1, 81), platform::ProcessExit);
}

TEST(TextScreen, SetWidthToTheWidthInForceChangesNothing) {
  for (const std::uint8_t mode : std::initializer_list<std::uint8_t>{1, 3, 7}) {
    ScreenRig rig(mode);
    rig.screen.SetColours(14, 6, 11);
    // The marker and the cursor away from home would both be lost if the call went through a mode
    // switch, which blanks the display and homes the cursor.
    rig.screen.WriteCell({3, 3}, 'z');
    rig.screen.MoveCursor(9, 12);
    const Settings before = SettingsOf(rig.screen);
    const Frame screenBefore = rig.video.Capture();
    rig.screen.SetWidth(static_cast<std::uint16_t>(rig.screen.Width()));
    EXPECT_EQ(rig.video.Capture(), screenBefore);
    EXPECT_EQ(SettingsOf(rig.screen), before);
  }
}

// A switch keeps colour or black-and-white, blanks the display in its default
// colours and gives row 25 the text attribute; the colour numbers stay.
TEST(TextScreen, SetWidthSwitchesToTheTextModeOfTheSameKind) {
  struct Case {
    std::uint8_t from;
    std::uint16_t columns;
    std::uint8_t to;
  };
  // Modes 4, 5 and 6 are graphics modes. They end in the black-and-white text modes, 2 for 80
  // columns and 0 for 40.
  for (const Case& c : {Case{1, 80, 3}, Case{3, 40, 1}, Case{0, 80, 2}, Case{2, 40, 0}, Case{4, 80, 2},
                        Case{5, 80, 2}, Case{6, 40, 0}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int{c.from} << " to " << c.columns << " columns");
    ScreenRig rig(c.from);
    rig.screen.SetColours(14, 6, 11);
    // Attribute 0x4F is neither the default 0x07 nor the 0x6E of the colours set above, so a cell
    // left over from before the switch cannot pass for a new one.
    Fill(rig.video, 1, 25, 'x', 0x4F);
    rig.screen.MoveCursor(9, 12);
    rig.screen.SetWidth(c.columns);
    const Frame frame = rig.video.Capture();
    EXPECT_EQ(frame.mode, c.to);
    EXPECT_EQ(rig.screen.Width(), c.columns);
    for (int row = 1; row <= 24; ++row)
      for (int column = 0; column < c.columns; ++column)
        ASSERT_EQ(frame.At({row - 1, column}), (Cell{' ', 0x07})) << row << "," << column + 1;
    // Row 25 is written after the switch with code 0 in the screen's own colours, unlike the rows
    // above it, which keep the display's default 0x07.
    for (int column = 0; column < c.columns; ++column) ASSERT_EQ(frame.At({24, column}), (Cell{0, 0x6E}));
    EXPECT_EQ(frame.border, 0);  // the display came up in its default state
    // The remembered border stays 11 while the display shows 0: the switch does not send the
    // border out again.
    EXPECT_EQ(SettingsOf(rig.screen), (Settings{.width = c.columns, .foreground = 14, .background = 6, .border = 11,
                                              .attribute = 0x6E, .row = 1, .column = 1}));
    EXPECT_TRUE(frame.cursorVisible);
    EXPECT_TRUE(CursorShown(rig));
  }
}

TEST(TextScreen, MonochromeDisplayIgnoresWidthChanges) {
  ScreenRig rig(7);
  rig.screen.WriteCell({2, 2}, 'm');
  rig.screen.MoveCursor(3, 4);
  const Frame before = rig.video.Capture();
  // 40 is a valid width, so the call returns normally instead of ending the run, yet the screen
  // stays at 80 columns.
  rig.screen.SetWidth(40);
  EXPECT_EQ(rig.video.Capture(), before);
  EXPECT_EQ(rig.screen.Width(), 80);
  EXPECT_EQ(rig.screen.Cursor().row, 3);
}

TEST(TextScreen, ClearScreenBlanksAllRowsAndHomesTheCursor) {
  for (const std::uint8_t mode : std::initializer_list<std::uint8_t>{1, 3}) {
    ScreenRig rig(mode);
    Fill(rig.video, 1, 25, 'x', 0x07);
    rig.screen.SetColours(14, 6);
    rig.screen.MoveCursor(25, 7);
    rig.screen.ClearScreen();
    const Frame frame = rig.video.Capture();
    const int width = rig.screen.Width();
    // RowAttributes gives two hex digits per cell, so a row of 40 columns compares as 80
    // characters.
    std::string yellowOnBrown;
    for (int column = 0; column < width; ++column) yellowOnBrown += "6E";
    for (int row = 1; row <= 25; ++row) {
      // Row 25 holds code 0, as the key line leaves it when off.
      EXPECT_EQ(RowText(frame, row), std::string(width, row == 25 ? '\0' : ' ')) << row;
      EXPECT_EQ(test::RowAttributes(frame, row), yellowOnBrown) << row;
    }
    EXPECT_EQ(rig.screen.Cursor().row, 1);
    EXPECT_EQ(rig.screen.Cursor().column, 1);
    EXPECT_TRUE(CursorShown(rig));
  }
}

TEST(TextScreen, HideKeyLineAtStartChangesNothing) {
  ScreenRig rig;
  rig.screen.SetColours(14, 6, 11);
  // The row is filled directly on the display, so a HideKeyLine that blanked it regardless of the
  // key line being off would show.
  Fill(rig.video, 25, 25, 'k', 0x07);
  rig.screen.MoveCursor(4, 4);
  const Frame before = rig.video.Capture();
  rig.screen.HideKeyLine();
  EXPECT_EQ(rig.video.Capture(), before);
  rig.screen.MoveCursor(25, 1);  // row 25 is an ordinary row while the key line is off
  EXPECT_EQ(rig.screen.Cursor().row, 25);
}

TEST(TextScreen, ScrollTextWindowMovesRowsTwoToTwentyFourUpAndLeavesRowTwentyFive) {
  ScreenRig rig;
  // Row 1 is filled with A, row 2 with B, and so on to Y in row 25, so each row can be recognised
  // after it moves.
  for (int row = 1; row <= 25; ++row) Fill(rig.video, row, row, static_cast<char>('A' + row - 1), 0x07);
  rig.screen.SetColours(15, 1);
  rig.screen.MoveCursor(10, 10);
  rig.screen.ScrollTextWindow();
  const Frame frame = rig.video.Capture();
  // Row 1 now shows B and row 23 shows X; the A of the old first row is gone.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(RowText(frame, row), std::string(40, static_cast<char>('A' + row)));
  EXPECT_EQ(RowText(frame, 24), std::string(40, ' '));
  // The row that opens at the bottom takes the colours in force, 15 on 1, rather than those of the
  // text that moved.
  EXPECT_EQ(frame.At({23, 39}).attribute, 0x1F);
  EXPECT_EQ(RowText(frame, 25), std::string(40, 'Y'));
  EXPECT_EQ(frame.At({24, 0}).attribute, 0x07);
  EXPECT_EQ(rig.screen.Cursor().row, 10);  // the cursor does not move
}

TEST(TextScreen, ClearForStartAndAdoptWidthSetUpARun) {
  ScreenRig rig(3);
  rig.screen.SetColours(15, 6, 11);
  Fill(rig.video, 1, 25, 'x', 0x4F);
  rig.screen.MoveCursor(12, 30);
  // The mode is switched on the adapter directly, so the screen still believes in 80 columns until
  // AdoptWidth tells it otherwise.
  rig.video.SetMode(1);
  const Frame switched = rig.video.Capture();
  rig.screen.AdoptWidth(40);
  EXPECT_EQ(rig.video.Capture(), switched);  // recording the width writes nothing
  rig.screen.ClearForStart();
  const Frame frame = rig.video.Capture();
  // Row 25 gets blanks here like the other rows, where ClearScreen leaves code 0 in it.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(frame, row), std::string(40, ' ')) << row;
  for (int column = 0; column < 40; ++column) EXPECT_EQ(frame.At({24, column}).attribute, 0x07);
  // Unlike ClearScreen and SetWidth, this also puts the colours back to 7, 0 and 0, whatever was
  // set before.
  EXPECT_EQ(SettingsOf(rig.screen), (Settings{.width = 40, .foreground = 7, .background = 0, .border = 0,
                                              .attribute = 0x07, .row = 1, .column = 1}));
  EXPECT_TRUE(CursorShown(rig));
}

TEST(TextScreen, SetCursorPositionShowsTheCursorAndPlaceCursorDoesNot) {
  ScreenRig rig;
  const std::uint32_t before = rig.video.Activity();
  rig.screen.PlaceCursor({5, 6});
  // PlaceCursor only records the position; an unchanged activity count means the adapter was not
  // touched, so the display's cursor lags behind until it is set.
  EXPECT_EQ(rig.video.Activity(), before);
  EXPECT_FALSE(CursorShown(rig));
  rig.screen.SetCursorPosition({7, 8});
  // Showing the cursor costs exactly one adapter operation.
  EXPECT_EQ(rig.video.Activity(), before + 1);
  EXPECT_TRUE(CursorShown(rig));
}

}  // namespace
}  // namespace talmorven::screen
