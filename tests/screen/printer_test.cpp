/*
 * Checks what a printer leaves on the display: numbers through pictures and in plain form, the
 * move or wrap at the end of a row, scrolling, tabs, and how often the cursor is shown. A test
 * places the cursor on a ScreenRig, calls its printer, which works through the text screen, and
 * compares the display's cells, cursor or activity count. Screen positions are 1-based while the
 * display and its frames are 0-based, hence the subtractions. Where untouched cells matter, the
 * rows are first filled with dots or letters, so that a printed blank differs from a cell left
 * alone. Table-driven tests build a new rig for every case, so no format or cursor carries over.
 */
#include "screen/printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/screen_support.h"

namespace talmorven::screen {
namespace {

using platform::Frame;
using test::Fill;
using test::RowText;
using test::ScreenRig;
using test::Text;

// Reads `length` characters from a position on, going on at column 1 of the next row like printing does.
std::string TextFrom(const Frame& frame, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(frame.At({row - 1, column - 1}).character);
    // The column is advanced before the test, so it wraps only after the last column was read: in
    // 40 columns, column 40 becomes 41 and then column 1 of the next row. Nothing stops the row
    // from running past the screen, so the caller must keep the whole length on it.
    if (++column > frame.Columns()) {
      column = 1;
      ++row;
    }
  }
  return text;
}

// Takes the 1-based position and expects the display's own cursor at the same place counted from
// 0, so (3, 1) must read there as row 2, column 0. Both are compared because an item that moved
// only the screen's cursor would otherwise pass.
void ExpectCursor(const ScreenRig& rig, int row, int column) {
  EXPECT_EQ(rig.screen.Cursor().row, row);
  EXPECT_EQ(rig.screen.Cursor().column, column);
  EXPECT_EQ(rig.video.Cursor().row, row - 1) << "the display's cursor lags";
  EXPECT_EQ(rig.video.Cursor().column, column - 1) << "the display's cursor lags";
}

TEST(Printer, PicturesFormatRightAlignedWithSeparatorsAndOverflow) {
  struct Case {
    // Each case is built straight from the picture's text; Width() counts its commas too, so
    // "##,###" is six wide.
    NumberPicture picture;
    sim::Single value;
    const char* expected;
  };
  // A number too long for its picture is printed whole behind a "%", never cut. In "##,###", 99999
  // becomes "99,999" and just fits six positions; 100000 needs seven with its separator and comes
  // out as the eight characters "%100,000".
  const Case kCases[] = {
      {"####", 0, "   0"},
      {"####", 7, "   7"},
      {"####", 49, "  49"},
      {"####", 1234, "1234"},
      {"####", 99999, "%99999"},
      {"####", 100000, "%100000"},
      {"####", 16777216, "%16777216"},
      {"##,###", 0, "     0"},
      {"##,###", 7, "     7"},
      {"##,###", 49, "    49"},
      {"##,###", 1234, " 1,234"},
      {"##,###", 99999, "99,999"},
      {"##,###", 100000, "%100,000"},
      {"##,###", 16777216, "%16,777,216"},
      {"######,###", 0, "         0"},
      {"######,###", 7, "         7"},
      {"######,###", 49, "        49"},
      {"######,###", 1234, "     1,234"},
      {"######,###", 99999, "    99,999"},
      {"######,###", 100000, "   100,000"},
      {"######,###", 16777216, "16,777,216"},
      // A "," anywhere in the field counts as a position and switches separators on.
      {"####,", 1234, "1,234"},
      {"####,", 12345, "%12,345"},
      {"#,#", 999, "999"},
      {"#,#", 1000, "%1,000"},
      // Fields narrower than three digits: small numbers fit, three digits overflow.
      {"#", 7, "7"},
      {"#", 10, "%10"},
      {"#", 123, "%123"},
      {"##", 99, "99"},
      {"##", 100, "%100"},
      {"##", 999, "%999"},
      // Beyond what the program prints: a sign takes a position; fractions drop.
      {"##,###", -1234, "-1,234"},
      {"####", -7, "  -7"},
      {"####", 12.75f, "  12"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.value << " through a " << c.picture.Width() << "-wide picture");
    ScreenRig rig;
    // The dots make the end of the field visible: the comparison below reads one cell more than
    // expected and wants a dot there, so a trailing blank after a picture number would fail.
    Fill(rig.video, 3, 3, '.', 0x07);
    rig.screen.SetCursorPosition({3, 1});
    rig.printer.BeginPicturePrint(c.picture);
    rig.printer.PrintNumber(c.value, Ending::StayOnLine);
    const std::string expected = c.expected;
    const int length = static_cast<int>(expected.size());
    const Frame frame = rig.video.Capture();
    EXPECT_EQ(Text(frame, 3, 1, length + 1), expected + ".");
    // The cursor follows the characters really printed, not the picture's width: 99999 through
    // "####" prints six characters and leaves column 7.
    ExpectCursor(rig, 3, 1 + length);
  }
}

TEST(Printer, StatementKeepsItsPictureForEveryNumberAndPlainFormatWithout) {
  ScreenRig rig;
  rig.screen.SetCursorPosition({2, 1});
  rig.printer.BeginPicturePrint("####");
  rig.printer.PrintNumber(7, Ending::StayOnLine);
  rig.printer.PrintNumber(45, Ending::StayOnLine);
  // Starting a new print drops the picture. From here each number has a leading blank or minus
  // sign and one trailing blank, so 3 takes three columns.
  rig.printer.BeginPrint();
  rig.printer.PrintNumber(3, Ending::StayOnLine);
  rig.printer.PrintNumber(0, Ending::StayOnLine);
  rig.printer.PrintNumber(-5, Ending::StayOnLine);
  rig.printer.PrintNumber(1234567, Ending::EndOfLine);
  // The two picture numbers take 4 columns each, the plain ones 3, 3, 3 and 9, which makes 26. The
  // last three of the 29 characters read are cells that nothing printed on.
  EXPECT_EQ(Text(rig.video.Capture(), 2, 1, 29), "   7  45 3  0 -5  1234567    ");
  ExpectCursor(rig, 3, 1);
}

// An item that does not fit the rest of the row starts the next one, unless
// it starts a row itself; picture items are never moved.
TEST(Printer, FitRuleMovesTextsAndPlainNumbersButNotPictures) {
  struct Case {
    const char* name;
    int startColumn;
    std::function<void(Printer&)> print;
    std::string expected;
    int row, column;              // where the item's first character lands
    int cursorRow, cursorColumn;  // after the item
  };
  const std::string nineteen(19, 'n');
  const std::string fortyFive = std::string(40, 'a') + "bbbbb";
  const std::string fortyOne = std::string(40, 'c') + "d";
  // The limit is the columns left, counting the current one: from column 22 there are 19, so 19
  // characters stay; from column 30 there are 11, so they move. A plain 3 takes three columns with
  // its blanks, which is why it stays at 38 and moves at 39. The 41 characters from column 2 move
  // first and still wrap, ending on row 7. The picture number is split instead, "12," on row 5 and
  // "345" on row 6.
  const Case kCases[] = {
      {"19 characters at column 30", 30, [&](Printer& p) { p.PrintText(nineteen, Ending::StayOnLine); }, nineteen,
       6, 1, 6, 20},
      {"19 characters at column 22 fit exactly", 22, [&](Printer& p) { p.PrintText(nineteen, Ending::StayOnLine); },
       nineteen, 5, 22, 6, 1},
      {"45 characters at column 1 wrap", 1, [&](Printer& p) { p.PrintText(fortyFive, Ending::StayOnLine); },
       fortyFive, 5, 1, 6, 6},
      {"41 characters at column 2 move, then wrap", 2,
       [&](Printer& p) { p.PrintText(fortyOne, Ending::StayOnLine); }, fortyOne, 6, 1, 7, 2},
      {"hit count at column 6", 6, [](Printer& p) { p.PrintNumber(3, Ending::StayOnLine); }, " 3 ", 5, 6, 5, 9},
      {"hit count at column 39 moves", 39, [](Printer& p) { p.PrintNumber(3, Ending::StayOnLine); }, " 3 ", 6, 1, 6,
       4},
      {"hit count at column 38 fits", 38, [](Printer& p) { p.PrintNumber(3, Ending::StayOnLine); }, " 3 ", 5, 38, 6,
       1},
      {"picture at column 38 wraps", 38,
       [](Printer& p) {
         p.BeginPicturePrint("##,###");
         p.PrintNumber(12345, Ending::StayOnLine);
       },
       "12,345", 5, 38, 6, 4},
      {"empty text at column 40 stays", 40, [](Printer& p) { p.PrintText("", Ending::StayOnLine); }, "", 5, 40, 5,
       40},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    Fill(rig.video, 1, 25, '.', 0x07);
    rig.screen.SetColours(14, 6);
    rig.screen.SetCursorPosition({5, c.startColumn});
    // Plain format is the starting point for every case; the picture case replaces it with its own
    // BeginPicturePrint.
    rig.printer.BeginPrint();
    c.print(rig.printer);
    const Frame frame = rig.video.Capture();
    const int length = static_cast<int>(c.expected.size());
    EXPECT_EQ(TextFrom(frame, c.row, c.column, length), c.expected);
    // The cell after the item, and a moved item's old place, are untouched.
    EXPECT_EQ(TextFrom(frame, c.row, c.column, length + 1).back(), '.');
    // Only items that moved have their first character on row 6. From the start column to column
    // 40 there are 41 - startColumn cells, for example 11 from column 30, and moving must not
    // blank them.
    if (c.row == 6) {
      EXPECT_EQ(Text(frame, 5, c.startColumn, 41 - c.startColumn), std::string(41 - c.startColumn, '.'));
    }
    ExpectCursor(rig, c.cursorRow, c.cursorColumn);
  }
}

TEST(Printer, FortyCharactersAndALineEndLeaveTheNextRowEmpty) {
  ScreenRig rig;
  Fill(rig.video, 1, 25, '.', 0x07);
  rig.screen.SetCursorPosition({3, 1});
  rig.printer.BeginPrint();
  // The 40th character already takes the cursor to row 4, column 1. The line end then acts from
  // there and goes on to row 5, so row 4 is skipped without being written.
  rig.printer.PrintText(std::string(40, 'w'), Ending::EndOfLine);
  const Frame frame = rig.video.Capture();
  EXPECT_EQ(RowText(frame, 3), std::string(40, 'w'));
  EXPECT_EQ(RowText(frame, 4), std::string(40, '.'));
  ExpectCursor(rig, 5, 1);
}

// Rows 1 to 24 scroll whenever a line ends on row 24 or 25; row 25 never does.
TEST(Printer, LineEndsOnTheLastTwoRowsScrollTheTextWindow) {
  struct Case {
    const char* name;
    int row, column;
    std::function<void(Printer&)> print;
    int scrolls;
    int cursorColumn;
    std::string row24, row25;  // afterwards
  };
  // From column 1 the first 40 characters, up to "d", fill the row and "efghi" is left over for
  // the next one, which puts the cursor in column 6.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";  // 45 characters
  const Case kCases[] = {
      {"line end on row 23", 23, 5, [](Printer& p) { p.LineEnd(); }, 0, 1, std::string(40, 'X'),
       std::string(40, 'Y')},
      {"line end on row 24", 24, 5, [](Printer& p) { p.LineEnd(); }, 1, 1, std::string(40, ' '),
       std::string(40, 'Y')},
      {"line end on row 25", 25, 5, [](Printer& p) { p.LineEnd(); }, 1, 1, std::string(40, ' '),
       std::string(40, 'Y')},
      {"wrap at the end of row 24", 24, 1, [&](Printer& p) { p.PrintText(letters, Ending::StayOnLine); }, 1, 6,
       "efghi" + std::string(35, ' '), std::string(40, 'Y')},
      {"wrap at the end of row 25", 25, 1, [&](Printer& p) { p.PrintText(letters, Ending::StayOnLine); }, 1, 6,
       "efghi" + std::string(35, ' '), letters.substr(0, 40)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    // Every row gets its own letter, "A" on row 1 to "Y" on row 25, so the letter found on a row
    // tells how far it was scrolled.
    for (int row = 1; row <= 25; ++row) Fill(rig.video, row, row, static_cast<char>('A' + row - 1), 0x07);
    rig.screen.SetColours(15, 1);
    rig.screen.SetCursorPosition({c.row, c.column});
    rig.printer.BeginPrint();
    c.print(rig.printer);
    const Frame frame = rig.video.Capture();
    // One scroll brings row 2's "B" to row 1 and row 23's "W" to row 22. Row 23 is left out
    // because after a wrap on row 24 it holds printed text.
    EXPECT_EQ(RowText(frame, 1), std::string(40, static_cast<char>('A' + c.scrolls)));
    EXPECT_EQ(RowText(frame, 22), std::string(40, static_cast<char>('V' + c.scrolls)));
    EXPECT_EQ(RowText(frame, 24), c.row24);
    EXPECT_EQ(RowText(frame, 25), c.row25);
    if (c.scrolls > 0) {
      // This is row 24, column 40, beyond the five wrapped characters, so its attribute can only
      // come from the scroll: background 1 and foreground 15.
      EXPECT_EQ(frame.At({23, 39}).attribute, 0x1F);  // scrolled in with the text attribute
    }
    // After a scroll the cursor stands on row 24 even if it came from row 25, as printing goes on
    // inside the text window.
    ExpectCursor(rig, c.scrolls > 0 ? 24 : c.row + 1, c.cursorColumn);
  }
}

TEST(Printer, PrintTabWritesBlanksUpToTheColumnOnThisRowOrTheNext) {
  struct Case {
    std::uint8_t mode;
    int startColumn;
    std::int16_t tab;
    int cursorRow, cursorColumn;  // the start row is 5
    int blanks;                   // written from column 1 (next row) or the start column
  };
  // Targets beyond the width are reduced by whole rows: in 40 columns 50 gives 10, 41 gives 1 and
  // 32767 gives 7, since 819 rows take up 32760. In 80 columns 50 stays and 81 gives 1. Zero and
  // negative targets count as column 1, so -3 from column 5 needs a new row but writes no blank. A
  // target equal to the current column does nothing.
  const Case kCases[] = {
      {1, 20, 11, 6, 11, 10},  // past the target: a new row
      {1, 1, 0, 5, 1, 0},      {1, 1, 1, 5, 1, 0},      {1, 1, 41, 5, 1, 0},
      {1, 1, 50, 5, 10, 9},    {1, 5, 5, 5, 5, 0},      {1, 5, -3, 6, 1, 0},
      {1, 1, 16, 5, 16, 15},   {1, 3, 40, 5, 40, 37},   {1, 1, 32767, 5, 7, 6},
      {3, 1, 50, 5, 50, 49},   {3, 1, 81, 5, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "PrintTab(" << c.tab << ") from column " << c.startColumn << " in "
                                      << (c.mode == 1 ? 40 : 80) << " columns");
    ScreenRig rig(c.mode);
    Fill(rig.video, 1, 25, '.', 0x07);
    rig.screen.SetColours(14, 6);
    rig.screen.SetCursorPosition({5, c.startColumn});
    rig.printer.BeginPrint();
    rig.printer.PrintTab(c.tab);
    ExpectCursor(rig, c.cursorRow, c.cursorColumn);
    const Frame frame = rig.video.Capture();
    // Blanks begin at the old cursor if the row is kept, but at column 1 after a move: tab 11 from
    // column 20 writes columns 1 to 10 of row 6.
    const int from = c.cursorRow == 5 ? c.startColumn : 1;
    const int width = rig.screen.Width();
    EXPECT_EQ(Text(frame, c.cursorRow, from, c.blanks + 1).substr(0, c.blanks), std::string(c.blanks, ' '));
    if (c.blanks > 0) {
      // Blanks are written in the current colours, foreground 14 on background 6, instead of
      // keeping the 0x07 of the fill.
      EXPECT_EQ(frame.At({c.cursorRow - 1, from - 1}).attribute, 0x6E);
    }
    if (from + c.blanks <= width) {
      // The target column itself must stay unwritten, because the next item starts there.
      EXPECT_EQ(frame.At({c.cursorRow - 1, from + c.blanks - 1}).character, '.');
    }
    if (c.cursorRow == 6) {
      EXPECT_EQ(Text(frame, 5, c.startColumn, 1), ".");  // the old row is left as it was
    }
  }
}

// The display sees the cursor once per item, never in the middle of one, so
// no frame shows half a text or number.
TEST(Printer, ShowsTheCursorOncePerItem) {
  struct Case {
    const char* name;
    std::function<void(Printer&)> print;
    std::uint32_t cursorMoves;
  };
  // Even an empty text with a line end counts once, while choosing a format counts nothing since
  // it prints nothing.
  const Case kCases[] = {
      {"BeginPrint", [](Printer& p) { p.BeginPrint(); }, 0},
      {"BeginPicturePrint", [](Printer& p) { p.BeginPicturePrint("##,###"); }, 0},
      {"one character", [](Printer& p) { p.PrintText("q", Ending::StayOnLine); }, 1},
      {"LineEnd", [](Printer& p) { p.LineEnd(); }, 1},
      {"45-character text with a line end",
       [](Printer& p) { p.PrintText("123456789012345678901234567890123456789012345", Ending::EndOfLine); }, 1},
      {"empty text", [](Printer& p) { p.PrintText("", Ending::EndOfLine); }, 1},
      {"picture number",
       [](Printer& p) {
         p.BeginPicturePrint("######,###");
         p.PrintNumber(16777216, Ending::EndOfLine);
       },
       1},
      {"plain number", [](Printer& p) { p.PrintNumber(6, Ending::StayOnLine); }, 1},
      {"tab", [](Printer& p) { p.PrintTab(30); }, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    // Row 24 with 21 columns left is the hard place: the 45-character text moves, wraps and ends
    // its line, scrolling three times, and must still count as one.
    rig.screen.SetCursorPosition({24, 20});
    // Read after the cursor is placed, so that the difference belongs to the case's own calls.
    const std::uint32_t before = rig.video.Activity();
    c.print(rig.printer);
    EXPECT_EQ(rig.video.Activity() - before, c.cursorMoves);
    // The expected position is the screen's own, so what this really compares is the display's
    // cursor with it.
    if (c.cursorMoves > 0) ExpectCursor(rig, rig.screen.Cursor().row, rig.screen.Cursor().column);
  }
}

TEST(Printer, OneCharacterTextsWriteInTheTextAttributeAndWrapAtOnce) {
  ScreenRig rig;
  rig.screen.SetColours(0, 3);
  rig.screen.SetCursorPosition({7, 39});
  rig.printer.PrintText("y", Ending::StayOnLine);
  rig.printer.PrintText("z", Ending::StayOnLine);
  const Frame frame = rig.video.Capture();
  // Foreground 0 on background 3 gives 0x30. The frame's row 6 and columns 38 and 39 are row 7,
  // columns 39 and 40.
  EXPECT_EQ(frame.At({6, 38}), (platform::Cell{'y', 0x30}));
  EXPECT_EQ(frame.At({6, 39}), (platform::Cell{'z', 0x30}));
  ExpectCursor(rig, 8, 1);  // after the last column the cursor already stands on the next row
}

}  // namespace
}  // namespace talmorven::screen
