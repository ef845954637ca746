// The writer's bytes for small plans, over strings that name themselves, so
// that each expectation reads as the capabilities sent.
#include "console/frame_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace talmorven::console {
namespace {

TypeStrings Named(bool autoMargins, bool newlineGlitch, bool canTurnMarginsOff) {
  TypeStrings strings;
  strings.cursorAddress = "<cup %p1%d,%p2%d$<5>>";  // padding, as vt100's, is stripped
  strings.clear = "<clear>";
  strings.cursorHidden = "<civis>";
  strings.cursorNormal = "<cnorm>";
  strings.cursorTall = "<cvvis>";
  strings.defaultColours = "<op>";
  for (std::size_t bits = 0; bits < strings.attributes.size(); ++bits) {
    strings.attributes[bits] = "<sgr" + std::to_string(bits) + ">";
  }
  for (std::size_t colour = 0; colour < 16; ++colour) {
    strings.foreground[colour] = "<fg" + std::to_string(colour) + ">";
    strings.background[colour] = "<bg" + std::to_string(colour) + ">";
  }
  strings.pairs[1] = {14, 6};  // yellow on brown
  strings.pairs[2] = {0, 6};   // black on brown
  strings.autoMargins = autoMargins;
  strings.newlineGlitch = newlineGlitch;
  if (canTurnMarginsOff) {
    strings.marginsOff = "<rmam>";
    strings.marginsOn = "<smam>";
  }
  strings.palette = Palette::kSixteen;
  return strings;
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
  queue.Discard();
  RenderPlan plan;
  for (const Put& put : cells) {
    plan.cells.Add(CellChange{static_cast<std::int16_t>(put.row), static_cast<std::int16_t>(put.column), put.glyph,
                              put.style});
  }
  plan.cursor = cursor;
  writer.Write(plan, Size{25, 80}, false, queue);
  return std::string(queue.Pending());
}

constexpr Style kPlain{};
constexpr Style kHeading{1, true, false, false, false};
constexpr Style kNumber{2, false, false, false, false};

TEST(FrameWriter, SendsOnlyWhatChangesFromCellToCell) {
  const TypeStrings strings = Named(true, true, true);
  struct Case {
    const char* what;
    std::initializer_list<Put> cells;
    std::string bytes;
  };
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
  EXPECT_EQ(Written(strings, {{2, 4, L'x', kPlain}}, CursorPlan{1, 7, 3, true}), "<cup 2,4>x<cup 7,3><cnorm>");
  EXPECT_EQ(Written(strings, {}, CursorPlan{2, 7, 3, true}), "<cup 7,3><cvvis>");
  EXPECT_EQ(Written(strings, {}, CursorPlan{2, 7, 3, false}), "<cup 7,3>");
  EXPECT_EQ(Written(strings, {{2, 4, L'x', kPlain}}, CursorPlan{0, 0, 0, true}), "<cup 2,4>x<civis>");
}

TEST(FrameWriter, AClearStartsFromTheTerminalsOwnColoursAtHome) {
  const TypeStrings strings = Named(true, true, true);
  FrameWriter writer(strings);
  OutputQueue queue;
  RenderPlan plan;
  plan.cells.Add(CellChange{0, 0, L'a', kNumber});
  writer.Write(plan, Size{25, 80}, true, queue);
  EXPECT_EQ(queue.Pending(), "<sgr0><op><clear><fg0><bg6>a");
  // Forgotten (a give-back, bytes lost), the pen is sent again in full.
  queue.Discard();
  writer.Forget();
  writer.Write(plan, Size{25, 80}, false, queue);
  EXPECT_EQ(queue.Pending(), "<cup 0,0><sgr0><fg0><bg6>a");
}

TEST(FrameWriter, CharactersGoOutInTheLocalesEncoding) {
  const TypeStrings strings = Named(true, true, true);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(Written(strings, {{0, 0, L'\u2592', kPlain}}), "\xe2\x96\x92");
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(Written(strings, {{0, 0, L'\u2592', kPlain}}), "?") << "a character the locale lacks";
}

}  // namespace
}  // namespace talmorven::console
