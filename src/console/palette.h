// How the PC's 16 text colours reach a terminal: which colour scheme the
// terminal allows, the terminal colour of each PC colour, and the colour pair
// and video attributes of each cell attribute.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace talmorven::console {

// The colour scheme a terminal allows, from none up to the richest: direct
// colour sends the colours as RGB values.
enum class Palette { kNone, kEight, kSixteen, k256, kDirect };

// Whether colour may be used, from the NO_COLOR variable's value (null when
// unset): set and not empty, it asks for none.
bool ColourWanted(const char* noColour);

// Picks the scheme from what the terminal reports and from NO_COLOR.
Palette ChoosePalette(bool hasColours, int colours, int pairs, const char* noColour);

// The terminal colour number that shows PC colour 0 to 15; under direct
// colour its classic RGB value, before any change the terminal type needs.
int TerminalColour(Palette palette, int pcColour);

// Colour pairs the scheme needs, pair 0 included.
int PairsNeeded(Palette palette);

// The pair for a foreground (0 to 15) on a background (0 to 7). Pair 0 is
// light grey on black, the terminal's default pair.
int PairFor(Palette palette, int foreground, int background);

// The pair that paints the border colour (0 to 15) as a background.
int BorderPair(Palette palette, int colour);

// One terminal cell's look: its colour pair and attributes.
struct Style {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool underline = false;  // shown only where the type can underline in colour
  friend bool operator==(const Style&, const Style&) = default;
};

// The look of a PC cell attribute: foreground bits 0-3, background 4-6, blink 7.
Style StyleFor(Palette palette, std::uint8_t attribute);

// The look of a PC cell: its attribute's, but a blank is never underlined,
// since the line would be all that shows there.
Style StyleFor(Palette palette, platform::Cell cell);

// Every pair the scheme uses, with its two PC colours, for setting them up.
struct PairColours {
  int pair;
  int foreground;
  int background;
};
// Calls `define` for every pair but 0 (which the terminal's defaults give).
template <class Define>
void ForEachPair(Palette palette, Define define) {
  if (palette == Palette::kNone) return;
  const int foregrounds = palette == Palette::kEight ? 8 : 16;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const int pair = PairFor(palette, foreground, background);
      if (pair != 0) define(PairColours{pair, foreground, background});
    }
  }
  if (palette == Palette::kEight) return;  // borders reuse the plain pairs there
  for (int colour = 0; colour < 16; ++colour) define(PairColours{BorderPair(palette, colour), colour, colour});
}

}  // namespace talmorven::console
