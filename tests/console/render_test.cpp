#include "console/render.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace talmorven::console {

// Prints a cursor plan as its look and place.
void PrintTo(const CursorPlan& cursor, std::ostream* out) {
  constexpr const char* kLooks[] = {"hidden", "underline", "block"};
  *out << "cursor " << kLooks[static_cast<int>(cursor.look)] << " at " << cursor.row << "," << cursor.column
       << (cursor.setLook ? " (set)" : "");
}

// Prints a plan in a line, so that a failure shows what differs.
void PrintTo(const RenderPlan& plan, std::ostream* out) {
  const Viewport& v = plan.viewport;
  *out << "viewport " << v.top << "," << v.left << " " << v.rows << "x" << v.columns << "; surround "
       << (plan.surround.repaint ? "pair " + std::to_string(plan.surround.pair) : "kept") << "; ";
  PrintTo(plan.cursor, out);
  if (plan.notice.write) {
    *out << "; notice \"" << plan.notice.text << "\" at row " << plan.notice.row << " across " << plan.notice.width
         << " in pair " << plan.notice.style.pair << (plan.notice.style.reverse ? "r" : "");
  }
  *out << "; " << plan.cells.size() << " cells:";
  int shown = 0;
  for (const CellChange& c : plan.cells) {
    if (++shown > 12) {
      *out << " ...";
      break;
    }
    *out << " " << c.row << "," << c.column << "=U+" << std::hex << static_cast<int>(c.glyph) << std::dec << "/"
         << c.style.pair << (c.style.bold ? "b" : "") << (c.style.reverse ? "r" : "") << (c.style.blink ? "k" : "")
         << (c.style.underline ? "u" : "");
  }
}

namespace {

using enum CursorLook;

using platform::Cell;
using platform::Frame;

constexpr std::uint8_t kText = 0x6E;   // yellow on brown
constexpr std::uint8_t kBar = 0x30;    // black on cyan
constexpr Style kTextStyle{105};       // their pairs in 256 colours
constexpr Style kBarStyle{55};
// Yellow or white on brown in eight colours: black, underlined.
constexpr Style kUnderlinedBlack{55, false, false, false, true};
constexpr int kLightCyanBorder = 139;  // the border pair of colour 11 in 256 colours

// A screen in `mode` of yellow X on brown, 'A' in the exit bar's colours at the
// top left and 'Z' at the bottom right, with a light cyan border and an
// underline cursor at row 3, column 5.
Frame Screen(std::uint8_t mode = 1) {
  Frame frame;
  frame.mode = mode;
  frame.cells.fill(Cell{'X', kText});
  frame.cells[0] = Cell{'A', kBar};
  frame.cells[24 * platform::kMaxColumns + frame.Columns() - 1] = Cell{'Z', kText};
  frame.border = 11;
  frame.cursor.row = 3;
  frame.cursor.column = 5;
  return frame;
}

// The cell changes listed, in their order.
CellChanges Cells(const std::vector<CellChange>& list) {
  CellChanges cells;
  for (const CellChange& change : list) cells.Add(change);
  return cells;
}

// Every cell of the rectangle, row by row, as `glyph` in `style` unless a mark
// stands at its place.
CellChanges Rectangle(const Viewport& v, wchar_t glyph, Style style, const std::vector<CellChange>& marks) {
  CellChanges cells;
  std::size_t used = 0;
  for (int row = v.top; row < v.top + v.rows; ++row) {
    for (int column = v.left; column < v.left + v.columns; ++column) {
      CellChange change{static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), glyph, style};
      for (const CellChange& mark : marks) {
        if (mark.row != row || mark.column != column) continue;
        change = mark;
        ++used;
      }
      cells.Add(change);
    }
  }
  EXPECT_EQ(used, marks.size()) << "a mark lies outside the rectangle";
  return cells;
}

// The plan that writes all of Screen(mode) at the viewport, with the surround and `cursor`.
RenderPlan Whole(const Viewport& v, const std::vector<CellChange>& marks, CursorPlan cursor) {
  return RenderPlan{v, Rectangle(v, L'X', kTextStyle, marks), Surround{true, kLightCyanBorder}, cursor};
}

// What was drawn after showing `frame` on a fresh terminal.
Drawn After(const Frame& frame, Size terminal, Palette palette = Palette::k256, bool unicode = true) {
  return Plan(frame, terminal, palette, unicode, Drawn{}).drawn;
}

// The plans' comparison, written by hand: a plan with a cell more or less is another plan.
TEST(CellChanges, AreEqualOnlyWithTheSameChangesInTheSameOrder) {
  const CellChange a{1, 2, L'x', {}};
  const CellChange b{1, 3, L'y', {}};
  EXPECT_EQ(Cells({a, b}), Cells({a, b}));
  EXPECT_EQ(Cells({}), Cells({}));
  EXPECT_NE(Cells({a}), Cells({a, b}));
  EXPECT_NE(Cells({a, b}), Cells({a}));
  EXPECT_NE(Cells({}), Cells({a}));
  EXPECT_NE(Cells({a, b}), Cells({b, a}));
}

TEST(RenderPlan, FirstFrameWritesEveryShownCellCentredOrFromTheTopLeft) {
  struct Case {
    Size terminal;
    std::uint8_t mode;
    Viewport viewport;
    std::vector<CellChange> marks;  // 'A' and 'Z' where they are shown
    CursorPlan cursor;
  };
  const CellChange a{0, 0, L'A', kBarStyle};
  for (const Case& c : {
           Case{{25, 80}, 1, {0, 20, 25, 40}, {{0, 20, L'A', kBarStyle}, {24, 59, L'Z', kTextStyle}}, {kUnderline, 3, 25, true}},
           // Odd spare cells: one row and one column above and left, the rest below and right.
           Case{{27, 43}, 1, {1, 1, 25, 40}, {{1, 1, L'A', kBarStyle}, {25, 40, L'Z', kTextStyle}}, {kUnderline, 4, 6, true}},
           Case{{26, 41}, 1, {0, 0, 25, 40}, {a, {24, 39, L'Z', kTextStyle}}, {kUnderline, 3, 5, true}},
           Case{{25, 80}, 3, {0, 0, 25, 80}, {a, {24, 79, L'Z', kTextStyle}}, {kUnderline, 3, 5, true}},
           Case{{31, 101}, 3, {3, 10, 25, 80}, {{3, 10, L'A', kBarStyle}, {27, 89, L'Z', kTextStyle}},
                {kUnderline, 6, 15, true}},
           // 24 rows lose only the blank 25th: the top part, and no notice.
           Case{{24, 80}, 3, {0, 0, 24, 80}, {a}, {kUnderline, 3, 5, true}},
           Case{{24, 60}, 1, {0, 10, 24, 40}, {{0, 10, L'A', kBarStyle}}, {kUnderline, 3, 15, true}},
           Case{{0, 0}, 1, {0, 0, 0, 0}, {}, {kHidden, 0, 0, true}},
       }) {
    const Planned planned = Plan(Screen(c.mode), c.terminal, Palette::k256, true, Drawn{});
    EXPECT_EQ(planned.plan, Whole(c.viewport, c.marks, c.cursor))
        << c.terminal.rows << "x" << c.terminal.columns << " in mode " << int(c.mode);
  }
}

TEST(RenderPlan, ATinyTerminalGetsItsFewCellsAndNothingFromOutside) {
  Frame frame = Screen();
  frame.cells[1 * platform::kMaxColumns + 2] = Cell{0xC4, 0x1F};  // a line, white on blue
  const Size tiny{3, 3};  // two rows of the screen, the notice's row below
  const Planned first = Plan(frame, tiny, Palette::k256, true, Drawn{});
  const Style x = kTextStyle;
  EXPECT_EQ(first.plan, (RenderPlan{{0, 0, 2, 3},
                                    Cells({{0, 0, L'A', kBarStyle}, {0, 1, L'X', x}, {0, 2, L'X', x},
                                           {1, 0, L'X', x}, {1, 1, L'X', x}, {1, 2, L'\u2500', Style{24}}}),
                                    {true, kLightCyanBorder},
                                    {kHidden, 0, 0, true},
                                    {true, 2, 3, "nee", kBarStyle}}));

  // Changes beyond the shown corner, on its right and below it, write nothing.
  Frame outside = frame;
  outside.cells[0 * platform::kMaxColumns + 3] = Cell{'Q', kText};
  outside.cells[2 * platform::kMaxColumns + 0] = Cell{'Q', kText};
  outside.cells[24 * platform::kMaxColumns + 39] = Cell{'Q', kText};
  const Planned next = Plan(outside, tiny, Palette::k256, true, first.drawn);
  EXPECT_EQ(next.plan, (RenderPlan{{0, 0, 2, 3}, {}, {}, {kHidden, 0, 0, false}, {}}));
}

TEST(RenderPlan, AnUnchangedFrameSendsNothingNew) {
  for (const Size terminal : {Size{25, 80}, Size{27, 43}, Size{10, 30}}) {
    const Frame frame = Screen();
    const Drawn drawn = After(frame, terminal);
    const Planned again = Plan(frame, terminal, Palette::k256, true, drawn);
    EXPECT_TRUE(again.plan.cells.empty()) << terminal.rows << "x" << terminal.columns;
    EXPECT_FALSE(again.plan.surround.repaint);
    EXPECT_FALSE(again.plan.cursor.setLook);
    EXPECT_FALSE(again.plan.notice.write);
    EXPECT_EQ(again.drawn, drawn);
  }
  const Frame frame = Screen();
  EXPECT_EQ(Plan(frame, {27, 43}, Palette::k256, true, After(frame, {27, 43})).plan,
            (RenderPlan{{1, 1, 25, 40}, {}, {}, {kUnderline, 4, 6, false}}));
}

TEST(RenderPlan, OneChangedCellIsAllThatIsWrittenInItsGlyphAndStyle) {
  struct Case {
    Palette palette;
    bool unicode;
    Cell cell;
    CellChange expected;  // row 12, column 17 of the screen on a 27 x 43 terminal
  };
  for (const Case& c : {
           Case{Palette::k256, true, {'Q', 0x1F}, {13, 18, L'Q', Style{24}}},
           Case{Palette::k256, true, {0xC4, kText}, {13, 18, L'\u2500', kTextStyle}},
           Case{Palette::k256, false, {0xC4, kText}, {13, 18, L'?', kTextStyle}},
           Case{Palette::k256, true, {'X', 0xEE}, {13, 18, L'X', Style{105, false, false, true}}},  // blinking
           Case{Palette::kEight, true, {'X', 0x6F}, {13, 18, L'X', kUnderlinedBlack}},  // bright: underlined
           Case{Palette::kNone, true, {'X', kBar}, {13, 18, L'X', Style{0, false, true}}},  // reversed
       }) {
    Frame frame = Screen();
    const Drawn drawn = After(frame, {27, 43}, c.palette, c.unicode);
    frame.cells[12 * platform::kMaxColumns + 17] = c.cell;
    const Planned planned = Plan(frame, {27, 43}, c.palette, c.unicode, drawn);
    EXPECT_EQ(planned.plan, (RenderPlan{{1, 1, 25, 40}, Cells({c.expected}), {}, {kUnderline, 4, 6, false}}))
        << int(c.cell.character) << " in " << int(c.cell.attribute);
  }
}

TEST(RenderPlan, ABorderChangeRepaintsOnlyTheSurroundInTheBorderColour) {
  struct Case {
    Palette palette;
    std::uint8_t border;
    int pair;
  };
  for (const Case& c : {
           Case{Palette::k256, 3, 131},
           Case{Palette::k256, 0x13, 131},  // only the low four bits show
           Case{Palette::k256, 0, 128},
           Case{Palette::kEight, 1, 14},  // blue on blue from the plain pairs
           Case{Palette::kNone, 4, 0},
       }) {
    Frame frame = Screen();
    const Drawn drawn = After(frame, {30, 50}, c.palette);
    frame.border = c.border;
    EXPECT_EQ(Plan(frame, {30, 50}, c.palette, true, drawn).plan,
              (RenderPlan{{2, 5, 25, 40}, {}, {true, c.pair}, {kUnderline, 5, 10, false}}))
        << int(c.border);
  }
}

TEST(RenderPlan, AResizeAModeSwitchOrAnInvalidationRepaintsEverything) {
  const Frame frame = Screen();
  const Drawn drawn = After(frame, {25, 80});
  Drawn invalidated = drawn;
  invalidated.Invalidate();
  Frame wide = Screen(3);
  wide.cells = frame.cells;  // the same cells, shown 80 wide
  struct Case {
    const char* what;
    const Frame& next;
    Size terminal;
    Palette palette;
    const Drawn& last;
    RenderPlan expected;
  };
  const Viewport centred{0, 20, 25, 40};
  const std::vector<CellChange> corners{{0, 20, L'A', kBarStyle}, {24, 59, L'Z', kTextStyle}};
  const RenderPlan again = Whole(centred, corners, {kUnderline, 3, 25, false});
  for (const Case& c : {
           // One more row leaves the screen where it was, yet the new row must be painted.
           Case{"a taller terminal", frame, {26, 80}, Palette::k256, drawn, again},
           Case{"a larger terminal", frame, {31, 101}, Palette::k256, drawn,
                Whole({3, 30, 25, 40}, {{3, 30, L'A', kBarStyle}, {27, 69, L'Z', kTextStyle}}, {kUnderline, 6, 35, false})},
           Case{"an invalidation", frame, {25, 80}, Palette::k256, invalidated, again},
           Case{"a fresh start", frame, {25, 80}, Palette::k256, Drawn{}, Whole(centred, corners, {kUnderline, 3, 25, true})},
           Case{"80 columns", wide, {25, 80}, Palette::k256, drawn,
                Whole({0, 0, 25, 80}, {{0, 0, L'A', kBarStyle}, {24, 39, L'Z', kTextStyle}}, {kUnderline, 3, 5, false})},
           Case{"another scheme", frame, {25, 80}, Palette::kEight, drawn,
                RenderPlan{centred,
                           Rectangle(centred, L'X', kUnderlinedBlack,
                                     {{0, 20, L'A', Style{31}}, {24, 59, L'Z', kUnderlinedBlack}}),
                           {true, 28}, {kUnderline, 3, 25, false}}},
       }) {
    EXPECT_EQ(Plan(c.next, c.terminal, c.palette, true, c.last).plan, c.expected) << c.what;
  }
}

TEST(RenderPlan, ATerminalTooSmallShowsTheTopLeftAboveANoticeOnItsLastRow) {
  struct Case {
    Size terminal;
    Palette palette;
    Viewport viewport;
    std::vector<CellChange> marks;
    NoticePlan notice;
  };
  const CellChange a{0, 0, L'A', kBarStyle};
  const std::string_view text = "needs 40 x 24 -- F1 or Esc 1 ends";
  for (const Case& c : {
           Case{{10, 30}, Palette::k256, {0, 0, 9, 30}, {a}, {true, 9, 30, "needs 40 x 24 -- F1 or Esc 1 e", kBarStyle}},
           Case{{10, 30}, Palette::kNone, {0, 0, 9, 30}, {{0, 0, L'A', Style{0, false, true}}},
                {true, 9, 30, "needs 40 x 24 -- F1 or Esc 1 e", Style{0, false, true}}},  // reverse video
           Case{{23, 80}, Palette::k256, {0, 20, 22, 40}, {{0, 20, L'A', kBarStyle}}, {true, 22, 80, text, kBarStyle}},
           // Tall enough but narrow: the 25th row, always blank, is under the notice, or the notice below it.
           Case{{25, 39}, Palette::k256, {0, 0, 24, 39}, {a}, {true, 24, 39, text.substr(0, 39), kBarStyle}},
           Case{{28, 20}, Palette::k256, {1, 0, 25, 20}, {{1, 0, L'A', kBarStyle}},
                {true, 27, 20, "needs 40 x 24 -- F1 ", kBarStyle}},
           Case{{1, 5}, Palette::k256, {0, 0, 0, 5}, {}, {true, 0, 5, "needs", kBarStyle}},
       }) {
    const Style x = c.palette == Palette::kNone ? Style{0, true} : kTextStyle;  // yellow: bright, so bold
    const Planned planned = Plan(Screen(), c.terminal, c.palette, true, Drawn{});
    const int border = c.palette == Palette::kNone ? 0 : kLightCyanBorder;
    const bool cursorShown = c.viewport.Contains(3, 5);
    const CursorPlan cursor{cursorShown ? CursorLook::kUnderline : CursorLook::kHidden, cursorShown ? c.viewport.top + 3 : 0,
                            cursorShown ? c.viewport.left + 5 : 0, true};
    EXPECT_EQ(planned.plan, (RenderPlan{c.viewport, Rectangle(c.viewport, L'X', x, c.marks), {true, border}, cursor,
                                        c.notice}))
        << c.terminal.rows << "x" << c.terminal.columns;
  }
}

// The notice is written with the surround: on the first frame and again when
// the border repaints it, not with every frame; it goes once the terminal is
// large enough.
TEST(RenderPlan, TheNoticeIsWrittenWithTheSurroundAndGoesWhenTheTerminalGrows) {
  const Size small{10, 30};
  Frame frame = Screen();
  const Drawn drawn = After(frame, small);
  frame.cells[9 * platform::kMaxColumns + 0] = Cell{'Q', kText};  // under the notice
  frame.cells[8 * platform::kMaxColumns + 1] = Cell{'Q', kText};  // just above it
  const Planned next = Plan(frame, small, Palette::k256, true, drawn);
  EXPECT_EQ(next.plan, (RenderPlan{{0, 0, 9, 30}, Cells({{8, 1, L'Q', kTextStyle}}), {}, {kUnderline, 3, 5, false}, {}}));

  frame.border = 3;
  EXPECT_EQ(Plan(frame, small, Palette::k256, true, next.drawn).plan,
            (RenderPlan{{0, 0, 9, 30}, {}, {true, 131}, {kUnderline, 3, 5, false},
                        {true, 9, 30, "needs 40 x 24 -- F1 or Esc 1 e", kBarStyle}}));

  const Frame start = Screen();
  EXPECT_EQ(Plan(start, {25, 80}, Palette::k256, true, After(start, small)).plan,
            Whole({0, 20, 25, 40}, {{0, 20, L'A', kBarStyle}, {24, 59, L'Z', kTextStyle}}, {kUnderline, 3, 25, false}));
}

TEST(RenderPlan, TheCursorShowsOnlyInsideTheShownArea) {
  struct Case {
    Size terminal;
    std::uint8_t mode;
    int row, column;
    bool visible;
    platform::CursorShape shape;
    CursorPlan expected;
  };
  for (const Case& c : {
           Case{{25, 80}, 1, 3, 39, true, {6, 7}, {kUnderline, 3, 59, true}},
           Case{{25, 80}, 1, 3, 45, true, {6, 7}, {kHidden, 0, 0, true}},  // beyond the 40 columns
           Case{{31, 101}, 3, 3, 45, true, {6, 7}, {kUnderline, 6, 55, true}},
           Case{{25, 80}, 3, 24, 79, true, {0, 7}, {kBlock, 24, 79, true}},
           Case{{24, 80}, 3, 24, 0, true, {6, 7}, {kHidden, 0, 0, true}},  // below a short terminal
           Case{{10, 30}, 1, 8, 29, true, {6, 7}, {kUnderline, 8, 29, true}},
           Case{{10, 30}, 1, 9, 5, true, {6, 7}, {kHidden, 0, 0, true}},  // under the notice
           Case{{10, 30}, 1, 3, 30, true, {6, 7}, {kHidden, 0, 0, true}},
           Case{{25, 80}, 1, 3, 5, false, {6, 7}, {kHidden, 0, 0, true}},
       }) {
    Frame frame = Screen(c.mode);
    frame.cursor.row = c.row;
    frame.cursor.column = c.column;
    frame.cursorVisible = c.visible;
    frame.cursorShape = c.shape;
    EXPECT_EQ(Plan(frame, c.terminal, Palette::k256, true, Drawn{}).plan.cursor, c.expected)
        << c.terminal.rows << "x" << c.terminal.columns << " mode " << int(c.mode) << " at " << c.row << ","
        << c.column;
  }
}

TEST(RenderPlan, TheCursorsLookIsSentOnlyWhenItChanges) {
  Frame frame = Screen();
  Drawn drawn = After(frame, {25, 80});
  struct Step {
    int row, column;
    CursorPlan expected;
  };
  for (const Step& s : {
           Step{4, 6, {kUnderline, 4, 26, false}},
           Step{4, 50, {kHidden, 0, 0, true}},  // leaves the shown area
           Step{4, 60, {kHidden, 0, 0, false}},
           Step{5, 0, {kUnderline, 5, 20, true}},  // comes back
       }) {
    frame.cursor.row = s.row;
    frame.cursor.column = s.column;
    const Planned planned = Plan(frame, {25, 80}, Palette::k256, true, drawn);
    EXPECT_EQ(planned.plan.cursor, s.expected) << s.row << "," << s.column;
    EXPECT_TRUE(planned.plan.cells.empty());
    drawn = planned.drawn;
  }
}

}  // namespace
}  // namespace talmorven::console
