#include "console/palette.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace talmorven::console {
namespace {

constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(background << 4 | foreground);
}

TEST(Palette, ChosenFromWhatTheTerminalReports) {
  struct Case {
    bool hasColours;
    int colours;
    int pairs;
    Palette expected;
  };
  for (const Case& c : {
           Case{true, 256, 65536, Palette::k256},
           Case{true, 256, 32767, Palette::k256},
           Case{true, 88, 7744, Palette::kSixteen},
           Case{true, 16, 256, Palette::kSixteen},
           Case{true, 256, 64, Palette::kEight},  // too few pairs for sixteen foregrounds
           Case{true, 8, 64, Palette::kEight},
           Case{true, 8, 63, Palette::kNone},
           Case{false, 256, 65536, Palette::kNone},
           Case{true, -1, -1, Palette::kNone},
       }) {
    EXPECT_EQ(ChoosePalette(c.hasColours, c.colours, c.pairs, nullptr), c.expected) << c.colours << " " << c.pairs;
  }
}

TEST(Palette, NoColourSetAndNotEmptyAsksForNone) {
  struct Case {
    const char* noColour;
    Palette expected;
  };
  for (const Case& c : {
           Case{nullptr, Palette::k256},
           Case{"", Palette::k256},  // set but empty counts as unset
           Case{"1", Palette::kNone},
           Case{"0", Palette::kNone},  // any value at all
           Case{"yes", Palette::kNone},
       }) {
    EXPECT_EQ(ChoosePalette(true, 256, 65536, c.noColour), c.expected) << (c.noColour ? c.noColour : "unset");
    EXPECT_EQ(ColourWanted(c.noColour), c.expected != Palette::kNone) << (c.noColour ? c.noColour : "unset");
  }
  EXPECT_EQ(ChoosePalette(true, 8, 64, "1"), Palette::kNone);
  EXPECT_EQ(ChoosePalette(false, 256, 65536, ""), Palette::kNone);
}

TEST(Palette, TerminalColoursKeepBrownBrownAndTheirOrder) {
  const int cube[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // Terminal order: black, red, green, yellow, blue, magenta, cyan, white.
  const int standard[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(TerminalColour(Palette::k256, colour), cube[colour]) << colour;
    EXPECT_EQ(TerminalColour(Palette::kSixteen, colour), standard[colour]) << colour;
    EXPECT_EQ(TerminalColour(Palette::kEight, colour), standard[colour & 7]) << colour;
  }
  const int classic[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(TerminalColour(Palette::kDirect, colour), classic[colour]) << colour;
  }
}

TEST(Palette, EveryColourCombinationHasItsOwnPairWithinTheTerminalsLimit) {
  for (Palette palette : {Palette::kEight, Palette::kSixteen, Palette::k256, Palette::kDirect}) {
    std::set<int> seen;
    int defined = 0;
    ForEachPair(palette, [&](PairColours p) {
      ++defined;
      EXPECT_GT(p.pair, 0);
      EXPECT_LT(p.pair, PairsNeeded(palette));
      EXPECT_TRUE(seen.insert(p.pair).second) << "pair " << p.pair << " defined twice";
    });
    EXPECT_EQ(defined, PairsNeeded(palette) - 1) << "every pair but 0 is defined";
    EXPECT_EQ(PairFor(palette, 7, 0), 0) << "grey on black is the default pair";
  }
}

TEST(Palette, CellStylesByScheme) {
  struct Case {
    Palette palette;
    std::uint8_t attribute;
    Style expected;
  };
  const int yellowOnBrown16 = PairFor(Palette::kSixteen, 14, 6);
  const int brownOnBrown8 = PairFor(Palette::kEight, 6, 6);
  const int whiteOnBrown8 = PairFor(Palette::kEight, 7, 6);
  for (const Case& c : {
           Case{Palette::kSixteen, Attribute(14, 6), {yellowOnBrown16, false, false, false}},
           Case{Palette::k256, static_cast<std::uint8_t>(0x80 | Attribute(15, 1)),
                {PairFor(Palette::k256, 15, 1), false, false, true}},
           Case{Palette::kDirect, Attribute(14, 6), {PairFor(Palette::kDirect, 14, 6), false, false, false}},
           // Eight colours: a bright foreground is its dark self in bold, but
           // not on its dark self, where bold need not brighten it.
           Case{Palette::kEight, Attribute(14, 6), {whiteOnBrown8, true, false, false}},
           Case{Palette::kEight, Attribute(15, 6), {whiteOnBrown8, true, false, false}},
           Case{Palette::kEight, Attribute(6, 6), {brownOnBrown8, false, false, false}},
           // No colour: headings bold, dark text on colour reversed, the rest plain.
           Case{Palette::kNone, Attribute(14, 6), {0, true, false, false}},
           Case{Palette::kNone, Attribute(0, 3), {0, false, true, false}},
           Case{Palette::kNone, Attribute(7, 0), {0, false, false, false}},
       }) {
    EXPECT_EQ(StyleFor(c.palette, c.attribute), c.expected) << static_cast<int>(c.attribute);
  }
}

// With eight colours a bright foreground on its own dark colour (yellow on
// brown: both colour 3) would vanish where bold is not brightened; it turns
// to a colour that differs from the background whether bold brightens or not.
TEST(Palette, EightColoursNeverShowTextInItsBackgroundsColour) {
  struct Case {
    int foreground;
    int background;
    int shownForeground;  // the PC colour whose pair is used, in bold if bright
  };
  for (const Case& c : {
           Case{14, 6, 7},   // yellow on brown: the screen's headings
           Case{9, 1, 7},    // light blue on blue
           Case{8, 0, 7},    // dark grey on black
           Case{15, 7, 0},   // white on light grey: black, which bold may only lighten
           Case{14, 3, 6},   // yellow on cyan differs already
           Case{6, 6, 6},    // the same PC colour stays: it is meant to hide
           Case{0, 0, 0},
       }) {
    const Style style = StyleFor(Palette::kEight, Attribute(c.foreground, c.background));
    EXPECT_EQ(style.pair, PairFor(Palette::kEight, c.shownForeground, c.background))
        << c.foreground << " on " << c.background;
    EXPECT_EQ(style.bold, c.foreground >= 8) << c.foreground << " on " << c.background;
    if (c.foreground != c.background) {
      EXPECT_NE(TerminalColour(Palette::kEight, c.shownForeground), TerminalColour(Palette::kEight, c.background));
    }
  }
  // Sixteen colours and more have a bright colour of their own for each.
  for (Palette palette : {Palette::kSixteen, Palette::k256, Palette::kDirect}) {
    EXPECT_EQ(StyleFor(palette, Attribute(14, 6)).pair, PairFor(palette, 14, 6));
    EXPECT_NE(TerminalColour(palette, 14), TerminalColour(palette, 6));
  }
}

TEST(Palette, BorderPairsPaintTheBorderColourAsBackground) {
  for (Palette palette : {Palette::kEight, Palette::kSixteen, Palette::k256}) {
    std::map<int, PairColours> defined;
    ForEachPair(palette, [&](PairColours p) { defined.emplace(p.pair, p); });
    // Eight colours have no bright backgrounds: light cyan shows as cyan there.
    const int backgrounds = palette == Palette::kEight ? 7 : 15;
    for (int colour = 0; colour < 16; ++colour) {
      const auto found = defined.find(BorderPair(palette, colour));
      ASSERT_NE(found, defined.end()) << colour;
      EXPECT_EQ(found->second.background, colour & backgrounds) << colour;
      EXPECT_EQ(found->second.foreground, found->second.background) << colour;
    }
  }
}

}  // namespace
}  // namespace talmorven::console
