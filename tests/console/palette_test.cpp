#include "console/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
  const int blackOnBrown8 = PairFor(Palette::kEight, 0, 6);
  const int blackOnCyan8 = PairFor(Palette::kEight, 0, 3);
  for (const Case& c : {
           Case{Palette::kSixteen, Attribute(14, 6), {yellowOnBrown16, false, false, false}},
           Case{Palette::k256, static_cast<std::uint8_t>(0x80 | Attribute(15, 1)),
                {PairFor(Palette::k256, 15, 1), false, false, true}},
           Case{Palette::kDirect, Attribute(14, 6), {PairFor(Palette::kDirect, 14, 6), false, false, false}},
           // Eight colours: black on brown, never bold; the headings and the
           // drawn numbers, bright, underlined apart from the black numbers.
           Case{Palette::kEight, Attribute(14, 6), {blackOnBrown8, false, false, false, true}},
           Case{Palette::kEight, Attribute(15, 6), {blackOnBrown8, false, false, false, true}},
           Case{Palette::kEight, Attribute(0, 6), {blackOnBrown8, false, false, false, false}},
           Case{Palette::kEight, Attribute(0, 3), {blackOnCyan8, false, false, false, false}},  // the exit bar
           Case{Palette::kEight, Attribute(6, 6), {brownOnBrown8, false, false, false, false}},
           Case{Palette::kEight, Attribute(7, 0), {0, false, false, false, false}},
           // No colour: headings bold, dark text on colour reversed, the rest plain.
           Case{Palette::kNone, Attribute(14, 6), {0, true, false, false}},
           Case{Palette::kNone, Attribute(0, 3), {0, false, true, false}},
           Case{Palette::kNone, Attribute(7, 0), {0, false, false, false}},
       }) {
    EXPECT_EQ(StyleFor(c.palette, c.attribute), c.expected) << static_cast<int>(c.attribute);
  }
}

// ANSI colours 0 to 15 of three common default palettes, 0xRRGGBB: the bright
// half is what a terminal that brightens bold shows bold text in.
struct DefaultPalette {
  const char* name;
  std::array<std::uint32_t, 16> ansi;
};
constexpr std::array<DefaultPalette, 3> kDefaultPalettes{{
    {"xterm",
     {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,  //
      0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF}},
    {"VTE (Tango)",
     {0x2E3436, 0xCC0000, 0x4E9A06, 0xC4A000, 0x3465A4, 0x75507B, 0x06989A, 0xD3D7CF,  //
      0x555753, 0xEF2929, 0x8AE234, 0xFCE94F, 0x729FCF, 0xAD7FA8, 0x34E2E2, 0xEEEEEC}},
    {"alacritty",
     {0x1D1F21, 0xCC6666, 0xB5BD68, 0xF0C674, 0x81A2BE, 0xB294BB, 0x8ABEB7, 0xC5C8C6,  //
      0x666666, 0xD54E53, 0xB9CA4A, 0xE7C547, 0x7AA6DA, 0xC397D8, 0x70C0B1, 0xEAEAEA}},
}};

// WCAG relative luminance of an sRGB colour.
double Luminance(std::uint32_t rgb) {
  const auto linear = [](std::uint32_t component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb >> 16 & 255) + 0.7152 * linear(rgb >> 8 & 255) + 0.0722 * linear(rgb & 255);
}

// WCAG contrast ratio, 1 to 21.
double Contrast(std::uint32_t one, std::uint32_t other) {
  const double a = Luminance(one);
  const double b = Luminance(other);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The table and the formula give the survey's own figures: the old headings,
// bold white on colour 3 not brightened, and black on colour 3.
TEST(Palette, ContrastOfTheDefaultPalettesAsMeasured) {
  const std::array<double, 3> whiteOnThree{1.35, 1.72, 1.05};
  const std::array<double, 3> blackOnThree{12.3, 5.0, 10.3};
  for (std::size_t p = 0; p < kDefaultPalettes.size(); ++p) {
    const auto& ansi = kDefaultPalettes[p].ansi;
    EXPECT_NEAR(Contrast(ansi[7], ansi[3]), whiteOnThree[p], 0.005) << kDefaultPalettes[p].name;
    EXPECT_NEAR(Contrast(ansi[0], ansi[3]), blackOnThree[p], 0.05) << kDefaultPalettes[p].name;
  }
}

// Under eight colours every character reaches 3:1 against its background in
// each palette, bold brightened or not, on every background but red, blue and
// magenta, where no colour does in all three.
TEST(Palette, EightColoursKeepEveryCharacterReadableInTheDefaultPalettes) {
  std::map<int, PairColours> pairs{{0, PairColours{0, 7, 0}}};
  ForEachPair(Palette::kEight, [&](PairColours p) { pairs.emplace(p.pair, p); });
  for (const DefaultPalette& palette : kDefaultPalettes) {
    for (const bool brightened : {false, true}) {
      for (const int background : {0, 2, 3, 6, 7}) {
        for (int foreground = 0; foreground < 16; ++foreground) {
          if (foreground == background) continue;  // meant to hide
          const Style style = StyleFor(Palette::kEight, Attribute(foreground, background));
          const PairColours& shown = pairs.at(style.pair);
          ASSERT_EQ(shown.background, background);
          const int ink = TerminalColour(Palette::kEight, shown.foreground) + (style.bold && brightened ? 8 : 0);
          const int paper = TerminalColour(Palette::kEight, background);
          const auto rgb = [&palette](int ansi) { return palette.ansi[static_cast<std::size_t>(ansi)]; };
          EXPECT_GE(Contrast(rgb(ink), rgb(paper)), 3.0)
              << palette.name << (brightened ? ", bold brightened: " : ": ") << foreground << " on " << background;
        }
      }
    }
  }
}

// Bright text, its bold gone, stays apart from dark text on the same background.
TEST(Palette, EightColoursUnderlineWhatWasBright) {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      const Style style = StyleFor(Palette::kEight, Attribute(foreground, background));
      EXPECT_EQ(style.underline, foreground >= 8) << foreground << " on " << background;
      EXPECT_FALSE(style.bold) << foreground << " on " << background;
    }
  }
  // A blank shows no line: the screen is cleared in the headings' colours.
  const auto heading = [](int character) {
    return StyleFor(Palette::kEight, platform::Cell{static_cast<std::uint8_t>(character), Attribute(14, 6)});
  };
  for (const int blank : {0x00, 0x20, 0xFF}) EXPECT_FALSE(heading(blank).underline) << blank;
  for (const int shown : {0x48, 0x01, 0xB0, 0xDB, 0xFE}) EXPECT_TRUE(heading(shown).underline) << shown;
  // Sixteen colours and more have a bright colour of their own for each.
  for (Palette palette : {Palette::kSixteen, Palette::k256, Palette::kDirect}) {
    EXPECT_EQ(StyleFor(palette, Attribute(14, 6)), Style{PairFor(palette, 14, 6)});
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
