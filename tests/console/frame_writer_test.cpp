// The writer's bytes for small plans, over strings that name themselves, so
// that each expectation reads as the capabilities sent.
#include "console/frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/terminal_model.h"

namespace talmorven::console {
namespace {

using enum CursorLook;

// What a test's terminal type offers beside cup, clear and the attributes.
struct Kind {
  // With automatic margins (am) the cursor wraps after the last column, and in the bottom row that
  // scrolls the screen.
  bool autoMargins = true;
  // With this glitch (xenl) the wrap waits for the next character, so the bottom right cell can be
  // written without a scroll.
  bool newlineGlitch = true;
  bool canTurnMarginsOff = true;
  // With bce an erase paints the current background; without it, the terminal's own.
  bool backColourErase = false;
  bool eraseCharacters = false;  // ech
  bool eraseLine = false;        // el
  bool moves = false;            // cuf and hpa
  Palette palette = Palette::kSixteen;
};

// Builds capabilities that print their own names and arguments, so a move to row 2, column 4 reads
// "<cup 2,4>" in an expectation. The strings are still expanded as terminfo parameters, which is
// why they hold %p1%d.
TypeStrings Named(const Kind& kind) {
  TypeStrings strings;
  strings.cursorAddress = "<cup %p1%d,%p2%d$<5>>";  // padding, as vt100's, is stripped
  strings.clear = "<clear>";
  strings.cursorHidden = "<civis>";
  strings.cursorNormal = "<cnorm>";
  strings.cursorTall = "<cvvis>";
  strings.defaultColours = "<op>";
  // The index is a set of attribute bits: bold alone is <sgr1>, and blink with underline is
  // <sgr12>.
  for (std::size_t bits = 0; bits < strings.attributes.size(); ++bits) {
    strings.attributes[bits] = "<sgr" + std::to_string(bits) + ">";
  }
  for (std::size_t colour = 0; colour < 16; ++colour) {
    strings.foreground[colour] = "<fg" + std::to_string(colour) + ">";
    strings.background[colour] = "<bg" + std::to_string(colour) + ">";
  }
  // Foreground comes first, then background, both as PC colours, so a style of pair 1 sends
  // <fg14><bg6>. Pair 0 stays the terminal's own colours, sent as <op>.
  strings.pairs[1] = {14, 6};  // yellow on brown
  strings.pairs[2] = {0, 6};   // black on brown
  strings.pairs[3] = {6, 6};   // brown on brown
  strings.autoMargins = kind.autoMargins;
  strings.newlineGlitch = kind.newlineGlitch;
  // Without these two strings the writer has no means of keeping a wrap from happening, which
  // matters only for the bottom right cell.
  if (kind.canTurnMarginsOff) {
    strings.marginsOff = "<rmam>";
    strings.marginsOn = "<smam>";
  }
  strings.backColourErase = kind.backColourErase;
  if (kind.eraseCharacters) strings.eraseCharacters = "<ech %p1%d$<2>>";
  if (kind.eraseLine) strings.eraseLine = "<el>";
  if (kind.moves) {
    strings.cursorRight = "<cuf %p1%d>";
    strings.cursorColumn = "<hpa %p1%d>";
  }
  strings.palette = kind.palette;
  return strings;
}

// Sets the first three members of Kind by position, so it depends on their order. The rest keep
// their defaults: no erases and no moves but cup.
TypeStrings Named(bool autoMargins, bool newlineGlitch, bool canTurnMarginsOff) {
  return Named(Kind{autoMargins, newlineGlitch, canTurnMarginsOff});
}

struct Put {
  int row;
  int column;
  wchar_t glyph;
  Style style;
};

// The bytes of a plan of `cells` and `cursor` on a 25 x 80 terminal, after a
// first plan that leaves the pen at the home position in plain style.
std::string Written(const TypeStrings& strings, std::initializer_list<Put> cells, CursorPlan cursor = {}) {
  FrameWriter writer(strings);
  OutputQueue queue;
  writer.Write(RenderPlan{}, Size{25, 80}, true, queue);  // clears: the pen is known from here
  // Drops the bytes of the clear but not what the writer knows, so that the result holds the
  // second plan alone.
  queue.Discard();
  RenderPlan plan;
  for (const Put& put : cells) {
    plan.cells.Add(CellChange{static_cast<std::int16_t>(put.row), static_cast<std::int16_t>(put.column), put.glyph,
                              put.style});
  }
  plan.cursor = cursor;
  writer.Write(plan, Size{25, 80}, false, queue);
  // Copied out, since the queue ends with this function.
  return std::string(queue.Pending());
}

// The style a clear leaves the pen in, so cells of this style at the start need no attributes or
// colours.
constexpr Style kPlain{};
// Pair 1 in bold: yellow on brown, sent as <sgr1><fg14><bg6>.
constexpr Style kHeading{1, true, false, false, false};
constexpr Style kNumber{2, false, false, false, false};

TEST(FrameWriter, SendsOnlyWhatChangesFromCellToCell) {
  const TypeStrings strings = Named(true, true, true);
  struct Case {
    const char* what;
    std::initializer_list<Put> cells;
    std::string bytes;
  };
  // In "attributes then colours" the N follows H directly, so no move is sent. Turning bold off
  // takes <sgr0>, which also drops the colours, and <bg6> goes out again although the background
  // stays brown. In "a new pair alone" both halves of the pair are sent too, even where just the
  // foreground differs. The last case shows that new attributes are followed by <op> when the cell
  // has the terminal's own colours.
  for (const Case& c : {
           Case{"one cell", {{2, 4, L'x', kPlain}}, "<cup 2,4>x"},
           Case{"neighbours share the move", {{2, 4, L'a', kPlain}, {2, 5, L'b', kPlain}}, "<cup 2,4>ab"},
           Case{"a gap moves again", {{2, 4, L'a', kPlain}, {2, 6, L'b', kPlain}}, "<cup 2,4>a<cup 2,6>b"},
           Case{"the home cell needs no move", {{0, 0, L'h', kPlain}}, "h"},
           // After the last column the margins decide where the cursor is: it is moved.
           Case{"past the last column", {{3, 79, L'e', kPlain}, {4, 0, L's', kPlain}}, "<cup 3,79>e<cup 4,0>s"},
           // New attributes reset the colours (sgr0's rule), so both go out again.
           Case{"attributes then colours",
                {{1, 10, L'H', kHeading}, {1, 11, L'N', kNumber}},
                "<cup 1,10><sgr1><fg14><bg6>H<sgr0><fg0><bg6>N"},
           Case{"a new pair alone", {{1, 10, L'N', kNumber}, {1, 11, L'M', Style{1}}}, "<cup 1,10><fg0><bg6>N<fg14><bg6>M"},
           Case{"back to the terminal's own colours", {{1, 10, L'N', kNumber}, {1, 11, L' ', kPlain}},
                "<cup 1,10><fg0><bg6>N<op> "},
           Case{"underline and blink by their bits", {{0, 0, L'u', Style{0, false, false, true, true}}}, "<sgr12><op>u"},
       }) {
    EXPECT_EQ(Written(strings, c.cells), c.bytes) << c.what;
  }
}

TEST(FrameWriter, TheBottomRightCellNeverScrolls) {
  struct Case {
    const char* what;
    bool autoMargins;
    bool newlineGlitch;
    bool canTurnMarginsOff;
    std::string bytes;
  };
  // The four cases run from harmless to impossible. Only a margin that wraps at once needs <rmam>
  // and <smam> around the character, and where these are lacking nothing is sent, not even the
  // move.
  for (const Case& c : {
           Case{"no margins", false, false, false, "<cup 24,79>z"},
           Case{"margins that wait (xenl)", true, true, true, "<cup 24,79>z"},
           Case{"margins turned off around it", true, false, true, "<cup 24,79><rmam>z<smam>"},
           Case{"margins that cannot be turned off: left alone", true, false, false, ""},
       }) {
    EXPECT_EQ(Written(Named(c.autoMargins, c.newlineGlitch, c.canTurnMarginsOff), {{24, 79, L'z', kPlain}}), c.bytes)
        << c.what;
  }
}

TEST(FrameWriter, TheCursorEndsTheFrameInItsPlaceAndShape) {
  const TypeStrings strings = Named(true, true, true);
  // Writing x leaves the cursor behind it, at column 5, so the move to its final place has to come
  // after the cells.
  EXPECT_EQ(Written(strings, {{2, 4, L'x', kPlain}}, CursorPlan{kUnderline, 7, 3, true}), "<cup 2,4>x<cup 7,3><cnorm>");
  EXPECT_EQ(Written(strings, {}, CursorPlan{kBlock, 7, 3, true}), "<cup 7,3><cvvis>");
  // The last member of the plan says whether the shape is to be sent; when it is false only the
  // move goes out.
  EXPECT_EQ(Written(strings, {}, CursorPlan{kBlock, 7, 3, false}), "<cup 7,3>");
  // A hidden cursor is not moved: its 0, 0 is left out of the bytes.
  EXPECT_EQ(Written(strings, {{2, 4, L'x', kPlain}}, CursorPlan{kHidden, 0, 0, true}), "<cup 2,4>x<civis>");
}

TEST(FrameWriter, AClearStartsFromTheTerminalsOwnColoursAtHome) {
  const TypeStrings strings = Named(true, true, true);
  FrameWriter writer(strings);
  OutputQueue queue;
  RenderPlan plan;
  plan.cells.Add(CellChange{0, 0, L'a', kNumber});
  writer.Write(plan, Size{25, 80}, true, queue);
  // The attributes and colours are reset before the clear, so that the clear paints the terminal's
  // own background. The clear also puts the cursor at home, so the cell at 0, 0 needs no <cup>.
  EXPECT_EQ(queue.Pending(), "<sgr0><op><clear><fg0><bg6>a");
  // Forgotten (a give-back, bytes lost), the pen is sent again in full.
  queue.Discard();
  // After this the writer assumes neither position nor pen: the same cell now gets a move to home
  // and an <sgr0>, though neither would change anything on a terminal still in its old state.
  writer.Forget();
  writer.Write(plan, Size{25, 80}, false, queue);
  EXPECT_EQ(queue.Pending(), "<cup 0,0><sgr0><fg0><bg6>a");
}

TEST(FrameWriter, CharactersGoOutInTheLocalesEncoding) {
  const TypeStrings strings = Named(true, true, true);
  // The locale belongs to the whole process and decides how a wide character is turned into bytes.
  // Here U+2592 becomes the three bytes e2 96 92 of UTF-8.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(Written(strings, {{0, 0, L'\u2592', kPlain}}), "\xe2\x96\x92");
  // Back to "C", the locale a C program starts in, which both gives the '?' and keeps UTF-8 from
  // reaching later tests.
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(Written(strings, {{0, 0, L'\u2592', kPlain}}), "?") << "a character the locale lacks";
}

// `count` blanks of `style` from (row, column).
std::vector<Put> BlankRun(int row, int column, int count, Style style) {
  // The blanks stay in one row, so column + count must not go past the width of 80.
  std::vector<Put> run;
  for (int at = column; at < column + count; ++at) run.push_back(Put{row, at, L' ', style});
  return run;
}

// Does for a vector of cells what Written does for a list, with the same clear first, so that home
// position and plain pen are known. The cursor plan is left at its default.
std::string WrittenRun(const TypeStrings& strings, const std::vector<Put>& cells) {
  FrameWriter writer(strings);
  OutputQueue queue;
  writer.Write(RenderPlan{}, Size{25, 80}, true, queue);
  queue.Discard();
  RenderPlan plan;
  for (const Put& put : cells) plan.cells.Add(CellChange{put.row, put.column, put.glyph, put.style});
  writer.Write(plan, Size{25, 80}, false, queue);
  return std::string(queue.Pending());
}

// Brown on brown. It shares its background with kNumber but not its foreground, which is what the
// last case of the next test relies on.
constexpr Style kBrown{3, false, false, false, false};

TEST(FrameWriter, BlanksAreErasedOnlyWhereTheEraseShowsTheirBackground) {
  // The two kinds differ in bce alone. Members not named keep their defaults, so the margins wait
  // and the last column is harmless.
  const Kind bce{.backColourErase = true, .eraseCharacters = true, .eraseLine = true, .moves = true};
  const Kind noBce{.eraseCharacters = true, .eraseLine = true, .moves = true};
  struct Case {
    const char* what;
    Kind kind;
    std::vector<Put> cells;
    std::string bytes;
  };
  std::vector<Put> numberThenBlanks{{2, 4, L'N', kNumber}};
  for (const Put& put : BlankRun(2, 5, 2, kBrown)) numberThenBlanks.push_back(put);
  // Blanks in columns 4 to 33, then an x at 34. An erase does not move the cursor, which still
  // stands at 4, so the x needs a move that written blanks would have made needless.
  std::vector<Put> erasedThenText = BlankRun(2, 4, 30, kBrown);
  erasedThenText.push_back(Put{2, 34, L'x', kBrown});
  // The choice goes by bytes: <ech 30> is 8 against 30 blanks, and even with the <hpa 34> after it
  // 16, so it wins. For three blanks <ech 3> is 7 bytes and the blanks are written. Up to the end
  // of the row <el> is 4 bytes against 8 for <ech 20>.
  for (const Case& c : {
           Case{"bce: the erase paints the current background", bce, BlankRun(2, 4, 30, kBrown),
                "<cup 2,4><fg6><bg6><ech 30>"},
           Case{"no bce: a coloured background is written", noBce, BlankRun(2, 4, 30, kBrown),
                "<cup 2,4><fg6><bg6>" + std::string(30, ' ')},
           Case{"no bce: the terminal's own colours are erased", noBce, BlankRun(2, 4, 30, kPlain), "<cup 2,4><ech 30>"},
           Case{"a short run is cheaper written", bce, BlankRun(2, 4, 3, kBrown), "<cup 2,4><fg6><bg6>   "},
           Case{"to the end of the row", bce, BlankRun(2, 60, 20, kBrown), "<cup 2,60><fg6><bg6><el>"},
           Case{"the erase leaves the cursor: what follows moves", bce, erasedThenText,
                "<cup 2,4><fg6><bg6><ech 30><hpa 34>x"},
           Case{"without ech or el the blanks are written", Kind{.backColourErase = true}, BlankRun(2, 4, 10, kBrown),
                "<cup 2,4><fg6><bg6>          "},
           // Any pen of the blank's background and no attributes shows it.
           Case{"a blank keeps the pen of its background", bce, numberThenBlanks, "<cup 2,4><fg0><bg6>N  "},
       }) {
    EXPECT_EQ(WrittenRun(Named(c.kind), c.cells), c.bytes) << c.what;
  }
}

// tinfo expands every string into one buffer: each erase is measured as itself, not as the move after it.
TEST(FrameWriter, AnEraseDearerThanTheBlanksIsNotSent) {
  TypeStrings strings = Named(Kind{.backColourErase = true, .eraseCharacters = true, .moves = true});
  // With its count of 20 this erase is 24 bytes, more than the 20 blanks it replaces. Were its
  // length read from the <hpa 24> expanded after it, it would seem to be 8, and 8 + 8 for erase
  // and move would wrongly beat 20.
  strings.eraseCharacters = "<ech %p1%d and a long tail>";
  std::vector<Put> cells = BlankRun(2, 4, 20, kBrown);
  cells.push_back(Put{2, 24, L'x', kBrown});
  EXPECT_EQ(WrittenRun(strings, cells), "<cup 2,4><fg6><bg6>" + std::string(20, ' ') + "x");
}

TEST(FrameWriter, TheCursorMovesTheCheapestWay) {
  const TypeStrings strings = Named(Kind{.moves = true});
  // After a at column 40 the cursor stands at 41, so b at 50 is 9 to the right. <cuf 9> is 7
  // bytes, against 8 for <hpa 50> and 10 for <cup 2,50>.
  EXPECT_EQ(WrittenRun(strings, {{2, 40, L'a', kPlain}, {2, 50, L'b', kPlain}, {2, 60, L'c', kPlain}}),
            "<cup 2,40>a<cuf 9>b<cuf 9>c")
      << "right, the second time as the first";
  // cuf goes only to the right, so a move back in the same row takes hpa, shorter than cup.
  EXPECT_EQ(WrittenRun(strings, {{2, 40, L'a', kPlain}, {2, 30, L'b', kPlain}}), "<cup 2,40>a<hpa 30>b") << "left";
  EXPECT_EQ(WrittenRun(strings, {{2, 4, L'a', kPlain}, {3, 6, L'b', kPlain}}), "<cup 2,4>a<cup 3,6>b") << "a row";
  // After column 79 the cursor may have wrapped or may be waiting, so a column move could land in
  // the wrong row. Only cup names both.
  EXPECT_EQ(WrittenRun(strings, {{2, 79, L'a', kPlain}, {2, 0, L'b', kPlain}}), "<cup 2,79>a<cup 2,0>b")
      << "past the last column the cursor is not known";
  EXPECT_EQ(WrittenRun(Named(Kind{}), {{2, 4, L'a', kPlain}, {2, 6, L'b', kPlain}}), "<cup 2,4>a<cup 2,6>b")
      << "a type with cup alone";
}

TEST(FrameWriter, BlanksInTheBottomRightCornerNeverScroll) {
  // Margins that wrap at once and cannot be turned off: the corner cannot be written.
  const Kind bce{.newlineGlitch = false, .canTurnMarginsOff = false, .backColourErase = true, .eraseLine = true};
  const Kind noBce{.newlineGlitch = false, .canTurnMarginsOff = false, .eraseLine = true};
  const Kind marginsOff{.newlineGlitch = false, .backColourErase = true, .eraseLine = true};
  // <el> is 4 bytes against a single blank, yet it is sent: writing the blank would scroll, and
  // the erase does not move the cursor.
  EXPECT_EQ(WrittenRun(Named(bce), BlankRun(24, 79, 1, kBrown)), "<cup 24,79><fg6><bg6><el>")
      << "erased, dearer as it is";
  const Kind echAlone{.newlineGlitch = false, .canTurnMarginsOff = false, .backColourErase = true,
                      .eraseCharacters = true};
  EXPECT_EQ(WrittenRun(Named(echAlone), BlankRun(24, 79, 1, kBrown)), "<cup 24,79><fg6><bg6><ech 1>")
      << "erased by count where the type has no el";
  // Columns 76 to 78 are written as three blanks. The fourth is the corner, and an erase without
  // bce would give it the wrong background, so it is dropped.
  EXPECT_EQ(WrittenRun(Named(noBce), BlankRun(24, 76, 4, kBrown)), "<cup 24,76><fg6><bg6>   ")
      << "without bce the corner is left";
  EXPECT_EQ(WrittenRun(Named(noBce), BlankRun(24, 76, 4, kPlain)), "<cup 24,76><el>") << "its own colours erased";
  // Here the blank can be written after all, because the type has the strings to turn its margins
  // off and on.
  EXPECT_EQ(WrittenRun(Named(marginsOff), BlankRun(24, 79, 1, kBrown)), "<cup 24,79><fg6><bg6><rmam> <smam>")
      << "written with the margins off";
}

// A plan that writes every cell of a 25 x 80 terminal: blanks of `style` but for an x at row 3, column 5.
std::string WrittenWhole(const TypeStrings& strings, Style style) {
  FrameWriter writer(strings);
  OutputQueue queue;
  writer.Write(RenderPlan{}, Size{25, 80}, true, queue);
  queue.Discard();
  RenderPlan plan;
  // The viewport covers the whole terminal, so the surround has no cell of its own to paint. It
  // carries the same pair as the cells.
  plan.viewport = Viewport{0, 0, 25, 80};
  plan.surround = Surround{true, style.pair};
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      plan.cells.Add(CellChange{row, column, row == 3 && column == 5 ? L'x' : L' ', style});
    }
  }
  // The writer is not told to clear here, so a <clear> in the result is its own decision.
  writer.Write(plan, Size{25, 80}, false, queue);
  return std::string(queue.Pending());
}

TEST(FrameWriter, APlanThatWritesEveryCellStartsFromAClearWhereItPays) {
  const Kind bce{.backColourErase = true, .eraseCharacters = true, .eraseLine = true};
  const Kind noBce{.eraseCharacters = true, .eraseLine = true};
  // The colours are sent before the clear, which then fills the screen with brown. That stands for
  // 1999 of the 2000 cells and leaves just the x to be written, in the pen already set.
  EXPECT_EQ(WrittenWhole(Named(bce), kBrown), "<sgr0><fg6><bg6><clear><cup 3,5>x") << "bce: the clear paints them";
  EXPECT_EQ(WrittenWhole(Named(noBce), kPlain), "<sgr0><op><clear><cup 3,5>x") << "the terminal's own colours";
  const std::string written = WrittenWhole(Named(noBce), kBrown);
  EXPECT_EQ(written.find("<clear>"), std::string::npos) << "without bce a clear cannot paint the brown";
  // Eighty blanks together show a full row going out in one piece.
  EXPECT_NE(written.find(std::string(80, ' ')), std::string::npos) << "it writes them";
}

// The plans of three frames, the first drawn from a clear, the second
// against it and the third changing every cell, on each kind of type: every
// cell must look as planned and the screen never scroll.
struct Flavour {
  const char* what;
  Kind kind;
};

TypeStrings WithPairs(const Kind& kind) {
  TypeStrings strings = Named(kind);
  // The three test pairs are dropped first, so that the table holds only what ForEachPair gives
  // for this palette. Plans are made for the same palette, and their pair numbers must lead to the
  // same colours here.
  strings.pairs = {};
  ForEachPair(kind.palette, [&strings](PairColours p) {
    strings.pairs[static_cast<std::size_t>(p.pair)] = {p.foreground, p.background};
  });
  return strings;
}

testing::ModelCell Look(const TypeStrings& strings, wchar_t glyph, const Style& style) {
  // The attribute bits are bold 1, reverse 2, blink 4 and underline 8, the same sums that name the
  // <sgr> strings: blink with underline is 12 in both.
  testing::ModelCell cell{static_cast<char>(glyph), testing::kOwnColour, testing::kOwnColour,
                          (style.bold ? 1U : 0U) | (style.reverse ? 2U : 0U) | (style.blink ? 4U : 0U) |
                              (style.underline ? 8U : 0U)};
  // Pair 0 stands for the terminal's own colours, and a type without colour shows those for any
  // pair.
  if (style.pair != 0 && strings.palette != Palette::kNone) {
    const TypeStrings::PairColours& colours = strings.pairs[static_cast<std::size_t>(style.pair)];
    cell.foreground = colours.foreground;
    cell.background = colours.background;
  }
  return cell;
}

// What the terminal should show once `plan` is carried out over `screen`.
void Intend(const TypeStrings& strings, const RenderPlan& plan, Size size, std::vector<testing::ModelCell>& screen) {
  // The three parts are laid down in order, surround, then cells, then notice, so a later one wins
  // where they meet. Cells that no part names keep their old look, which is how a change missing
  // from a plan comes to light.
  const auto at = [&size](int row, int column) { return static_cast<std::size_t>(row * size.columns + column); };
  if (plan.surround.repaint) {
    for (int row = 0; row < size.rows; ++row) {
      for (int column = 0; column < size.columns; ++column) {
        const Viewport& v = plan.viewport;
        // Contains takes a position relative to the viewport's top left corner. The surround is
        // whatever falls outside it.
        if (!v.Contains(row - v.top, column - v.left)) screen[at(row, column)] = Look(strings, L' ', Style{plan.surround.pair});
      }
    }
  }
  for (const CellChange& cell : plan.cells) screen[at(cell.row, cell.column)] = Look(strings, cell.glyph, cell.style);
  if (plan.notice.write) {
    for (int column = 0; column < plan.notice.width; ++column) {
      const auto i = static_cast<std::size_t>(column);
      // Past the end of the text the notice goes on as blanks up to its width, wiping what stood
      // there before.
      const wchar_t glyph = i < plan.notice.text.size() ? static_cast<wchar_t>(plan.notice.text[i]) : L' ';
      screen[at(plan.notice.row, column)] = Look(strings, glyph, plan.notice.style);
    }
  }
}

// A screen of runs of cells, many of them blanks, in colours that the
// schemes show apart or alike.
void Scramble(platform::Frame& frame, std::mt19937& random, int changes) {
  // In each byte the high half is the background and the low half the foreground: 0x6E is yellow
  // on brown, 0x66 brown on brown.
  constexpr std::array<std::uint8_t, 11> kAttributes{0x07, 0x17, 0x1E, 0x66, 0x60, 0x6E, 0x30, 0x4F, 0x70, 0x87, 0x0F};
  // A number from 0 to below - 1. How the distribution draws it is left to the standard library,
  // so a seed gives the same screen only with the same library.
  const auto pick = [&random](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
  for (int change = 0; change < changes; ++change) {
    const int start = pick(platform::kRows * platform::kMaxColumns);
    const int length = 1 + pick(24);
    // Two runs in three are blanks, to give the erases enough to do.
    const bool blank = pick(3) != 0;
    const platform::Cell cell{static_cast<std::uint8_t>(blank ? ' ' : 'a' + pick(26)),
                              kAttributes[static_cast<std::size_t>(pick(kAttributes.size()))]};
    // A run may cross from one row into the next, and is cut off at the end of the cells.
    for (int i = start; i < std::min(start + length, platform::kRows * platform::kMaxColumns); ++i) {
      frame.cells[static_cast<std::size_t>(i)] = cell;
    }
  }
  frame.border = static_cast<std::uint8_t>(pick(16));
}

TEST(FrameWriter, EveryKindOfTypeShowsWhatWasPlanned) {
  const Kind xterm{.backColourErase = true, .eraseCharacters = true, .eraseLine = true, .moves = true};
  for (const Flavour& flavour : {
           Flavour{"bce, ech, el, cuf and hpa", xterm},
           Flavour{"no bce, el alone", Kind{.eraseLine = true, .moves = true}},
           Flavour{"no bce, ech and el", Kind{.eraseCharacters = true, .eraseLine = true, .moves = true}},
           Flavour{"margins that wrap at once, turned off around the corner",
                   Kind{.newlineGlitch = false, .backColourErase = true, .eraseCharacters = true, .eraseLine = true}},
           Flavour{"margins that wrap at once and stay on, bce",
                   Kind{.newlineGlitch = false, .canTurnMarginsOff = false, .backColourErase = true,
                        .eraseCharacters = true, .eraseLine = true}},
           Flavour{"margins that wrap at once and stay on, no bce",
                   Kind{.newlineGlitch = false, .canTurnMarginsOff = false, .eraseLine = true}},
           Flavour{"no colour", Kind{.eraseLine = true, .moves = true, .palette = Palette::kNone}},
           Flavour{"eight colours, bce", Kind{.backColourErase = true, .eraseCharacters = true, .eraseLine = true,
                                              .moves = true, .palette = Palette::kEight}},
       }) {
    const TypeStrings strings = WithPairs(flavour.kind);
    // The size of the PC screen, two larger ones that leave a surround, and one too small for the
    // full 80 columns.
    for (const Size size : {Size{25, 80}, Size{30, 100}, Size{60, 200}, Size{20, 30}}) {
      for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(std::string(flavour.what) + ", " + std::to_string(size.rows) + " x " +
                     std::to_string(size.columns) + ", seed " + std::to_string(seed));
        // Seeded anew for each case, so a failure can be repeated from the seed in its trace
        // alone.
        std::mt19937 random(seed);
        auto frame = std::make_unique<platform::Frame>();
        frame->mode = seed % 2 == 0 ? platform::kColourTextMode : std::uint8_t{1};
        frame->cursorVisible = seed % 3 == 0;
        Scramble(*frame, random, 60);
        FrameWriter writer(strings);
        OutputQueue queue;
        // The model is given the same margins and erase behaviour as the strings promise, so a
        // writer that misjudges them shows a wrong cell or a scroll.
        testing::TerminalModel terminal(size, strings.backColourErase, strings.autoMargins, strings.newlineGlitch);
        std::vector<testing::ModelCell> intended(static_cast<std::size_t>(size.rows * size.columns));
        // An empty Drawn says that nothing is on the screen yet, which fits the clear sent with
        // the first plan.
        auto planned = std::make_unique<Planned>(Plan(*frame, size, strings.palette, false, Drawn{}));
        for (int step = 0; step < 3; ++step) {
          writer.Write(planned->plan, size, step == 0, queue);
          // The bytes must be fed before the queue is discarded. The model keeps its state from
          // step to step, as a real terminal does.
          terminal.Feed(queue.Pending());
          queue.Discard();
          // intended is carried on from the steps before, so the comparison also covers cells that
          // this plan leaves alone.
          Intend(strings, planned->plan, size, intended);
          ASSERT_FALSE(terminal.Scrolled()) << "step " << step;
          for (int row = 0; row < size.rows; ++row) {
            for (int column = 0; column < size.columns; ++column) {
              const testing::ModelCell& want = intended[static_cast<std::size_t>(row * size.columns + column)];
              // A corner that cannot be written is erased where an erase shows it, else left.
              const bool erasable = want.glyph == ' ' && want.attributes == 0 &&
                                    (strings.backColourErase || want.background == testing::kOwnColour);
              const bool corner = row == size.rows - 1 && column == size.columns - 1;
              // The corner is passed over only if the margins wrap at once and cannot be turned
              // off, and an erase could not show the cell either. A brown blank on a type with bce
              // is still checked.
              if (corner && strings.BottomRightScrolls() && !erasable) continue;
              const testing::ModelCell& shown = terminal.At(row, column);
              ASSERT_TRUE(testing::SameLook(shown, want))
                  << "step " << step << ", row " << row << ", column " << column << ": shows '" << shown.glyph << "' "
                  << shown.foreground << " on " << shown.background << " (" << shown.attributes << "), wants '"
                  << want.glyph << "' " << want.foreground << " on " << want.background << " (" << want.attributes
                  << ")";
            }
          }
          // What this plan left on the screen, kept for the next Plan to compare against. It is
          // copied because planned is replaced below.
          const Drawn drawn = planned->drawn;
          if (step == 0) {
            // Eight new runs over the sixty of the start: a small change, so the second plan is a
            // partial one.
            Scramble(*frame, random, 8);
          } else {
            // Every cell and the border changed: a plan that writes every cell.
            for (platform::Cell& cell : frame->cells) cell.attribute ^= 0x10;
            // The remainder keeps the border within the sixteen colours: 15 goes to 0.
            frame->border = static_cast<std::uint8_t>((frame->border + 1) % 16);
          }
          planned = std::make_unique<Planned>(Plan(*frame, size, strings.palette, false, drawn));
        }
      }
    }
  }
}

}  // namespace
}  // namespace talmorven::console
