/*
 * Checks the arithmetic and choices behind showing a PC text screen in a terminal, using plain
 * values and no real terminal. ChooseSize settles how large the terminal is, and PlaceScreen turns
 * such a size into the part of the screen that is visible and where it goes. The cursor's look and
 * the character for each cell's code are checked separately.
 */
#include "console/layout.h"

#include <gtest/gtest.h>

namespace talmorven::console {
namespace {

TEST(ChooseSize, TheTerminalsSizeElseTheEnvironmentsWithinTheLargest) {
  struct Case {
    Size reported;
    const char* lines;
    const char* columns;
    Size expected;
  };
  // Each dimension is settled on its own: the reported figure, else the environment's, else 24 or
  // 80, with rows held to 512 and columns to 1024. So {40, 0} with COLUMNS=90 gives 40 x 90. A
  // positive number too long for an integer still counts as large and is limited, while zero, a
  // negative, a leading space or trailing letters count as no figure.
  for (const Case& c : {
           Case{{25, 80}, nullptr, nullptr, {25, 80}},
           Case{{512, 1024}, nullptr, nullptr, {512, 1024}},
           Case{{513, 1025}, nullptr, nullptr, {512, 1024}},
           Case{{30, 700}, nullptr, nullptr, {30, 700}},    // wider than 512 columns: rows and columns apart
           Case{{700, 30}, nullptr, nullptr, {512, 30}},
           Case{{600, 2000}, nullptr, nullptr, {512, 1024}},
           Case{{65535, 65535}, nullptr, nullptr, {512, 1024}},
           Case{{24, 80}, "2000", "2000", {24, 80}},        // the terminal's own size wins
           Case{{24, 80}, "32767", "100000", {24, 80}},
           Case{{0, 0}, "2000", "2000", {512, 1024}},       // only the environment's: limited too
           Case{{0, 0}, "32767", "32767", {512, 1024}},
           Case{{0, 0}, "30", "700", {30, 700}},
           Case{{0, 0}, "99999999999999999999", "100000", {512, 1024}},
           Case{{0, 0}, "50", nullptr, {50, 80}},           // each figure on its own; 24 x 80 where none
           Case{{0, 0}, nullptr, nullptr, {24, 80}},
           Case{{0, 0}, "", "-5", {24, 80}},
           Case{{0, 0}, "0", "12abc", {24, 80}},
           Case{{0, 0}, "-99999999999999999999", " 40", {24, 80}},
           Case{{40, 0}, "50", "90", {40, 90}},
       }) {
    EXPECT_EQ(ChooseSize(c.reported, c.lines, c.columns), c.expected)
        << c.reported.rows << "x" << c.reported.columns << " LINES=" << (c.lines ? c.lines : "(unset)")
        << " COLUMNS=" << (c.columns ? c.columns : "(unset)");
  }
}

TEST(PlaceScreen, CentresWhatFitsAndKeepsTheTopLeftOfWhatDoesNot) {
  struct Case {
    int rows, columns, screenColumns;
    Viewport expected;
  };
  // The expected viewport is top, left, rows, columns, for a screen of 25 rows. At 50 x 200 with
  // 40 columns, top is (50 - 25) / 2 = 12 and left is (200 - 40) / 2 = 80. A dimension that does
  // not fit is cut to the terminal's and starts at 0.
  for (const Case& c : {
           Case{25, 80, 40, {0, 20, 25, 40}},
           Case{25, 80, 80, {0, 0, 25, 80}},
           Case{50, 200, 40, {12, 80, 25, 40}},
           Case{26, 41, 40, {0, 0, 25, 40}},  // odd spare cells go right and below
           Case{24, 80, 40, {0, 20, 24, 40}},
           Case{24, 80, 80, {0, 0, 24, 80}},
           Case{5, 20, 40, {0, 0, 5, 20}},
           Case{30, 60, 80, {2, 0, 25, 60}},
           Case{0, 0, 40, {0, 0, 0, 0}},
       }) {
    EXPECT_EQ(PlaceScreen(c.rows, c.columns, c.screenColumns), c.expected)
        << c.rows << "x" << c.columns << " for " << c.screenColumns;
  }
}

TEST(PlaceScreen, ContainsOnlyTheVisibleCells) {
  // All 5 x 20 cells are visible, so the last is (4, 19): the bounds exclude row 5 and column 20.
  const Viewport viewport = PlaceScreen(5, 20, 40);
  EXPECT_TRUE(viewport.Contains(0, 0));
  EXPECT_TRUE(viewport.Contains(4, 19));
  EXPECT_FALSE(viewport.Contains(5, 0));
  EXPECT_FALSE(viewport.Contains(0, 20));
  EXPECT_FALSE(viewport.Contains(-1, 0));
}

TEST(CursorLookOf, HiddenUnderlineOrBlock) {
  using enum CursorLook;
  struct Case {
    bool visible;
    platform::CursorShape shape;
    CursorLook expected;
  };
  // The number of scan lines decides, not their position: 6-7 and 11-12 span two and are
  // underlines, while 5-7 spans three and is already a block.
  for (const Case& c : {
           Case{false, {6, 7}, kHidden},
           Case{true, {6, 7}, kUnderline},
           Case{true, {11, 12}, kUnderline},
           Case{true, {7, 7}, kUnderline},
           Case{true, {0, 7}, kBlock},
           Case{true, {5, 7}, kBlock},
           Case{true, {7, 6}, kUnderline},  // a split shape shows as the usual underline
       }) {
    EXPECT_EQ(CursorLookOf(c.visible, c.shape), c.expected)
        << c.visible << " " << int(c.shape.start) << "-" << int(c.shape.end);
  }
}

TEST(Glyph, CodePage437WhereTheTerminalSpeaksUnicode) {
  struct Case {
    std::uint8_t code;
    wchar_t unicode;
    wchar_t ascii;
  };
  // Without Unicode only printable ASCII survives. Code 0 is blank in both modes, but 255, a
  // no-break space in Unicode, becomes '?' and not a space.
  for (const Case& c : {
           Case{'A', L'A', L'A'},
           Case{' ', L' ', L' '},
           Case{'~', L'~', L'~'},
           Case{0, L' ', L' '},
           Case{1, L'\u263A', L'?'},
           Case{31, L'\u25BC', L'?'},
           Case{127, L'\u2302', L'?'},
           Case{128, L'\u00C7', L'?'},
           Case{176, L'\u2591', L'?'},
           Case{219, L'\u2588', L'?'},
           Case{254, L'\u25A0', L'?'},
           Case{255, L'\u00A0', L'?'},
       }) {
    EXPECT_EQ(Glyph(c.code, true), c.unicode) << int(c.code);
    EXPECT_EQ(Glyph(c.code, false), c.ascii) << int(c.code);
  }
}

}  // namespace
}  // namespace talmorven::console
