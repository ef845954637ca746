#include "console/palette.h"

#include "platform/classic_palette.h"

namespace talmorven::console {

namespace {

// The 256-colour cube entries nearest the PC colours; entries 0 to 15 follow
// the user's theme (brown often shows as yellow there), so they are avoided.
constexpr std::array<int, 16> kCubeColours{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// The PC orders its colours blue, green, cyan, red...; terminals red, green,
// yellow, blue...: blue and red (and cyan and yellow) trade places.
constexpr std::array<int, 8> kAnsiColours{0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kGrey = 7;
constexpr int kBlack = 0;
constexpr int kWhite = 15;
constexpr int kBorderPairBase = 8 * 16;

}  // namespace

bool ColourWanted(const char* noColour) { return noColour == nullptr || *noColour == '\0'; }

Palette ChoosePalette(bool hasColours, int colours, int pairs, const char* noColour) {
  if (!hasColours || !ColourWanted(noColour)) return Palette::kNone;
  const int wide = PairsNeeded(Palette::k256);
  if (colours >= 256 && pairs >= wide) return Palette::k256;
  if (colours >= 16 && pairs >= wide) return Palette::kSixteen;
  if (colours >= 8 && pairs >= PairsNeeded(Palette::kEight)) return Palette::kEight;
  return Palette::kNone;
}

int TerminalColour(Palette palette, int pcColour) {
  const int colour = pcColour & 15;
  switch (palette) {
    case Palette::kDirect:
      return static_cast<int>(platform::kClassicRgb[colour]);
    case Palette::k256:
      return kCubeColours[colour];
    case Palette::kSixteen:
      return kAnsiColours[colour & 7] + (colour & 8);
    default:
      return kAnsiColours[colour & 7];
  }
}

int PairsNeeded(Palette palette) {
  switch (palette) {
    case Palette::kNone:
      return 1;
    case Palette::kEight:
      return 8 * 8;
    default:
      return kBorderPairBase + 16;
  }
}

// Pairs are numbered by background, then foreground; the foreground's low bits
// are flipped so that grey on black, and only it, lands on pair 0.
int PairFor(Palette palette, int foreground, int background) {
  if (palette == Palette::kNone) return 0;
  if (palette == Palette::kEight) return (background & 7) * 8 + ((foreground & 7) ^ kGrey);
  return (background & 7) * 16 + ((foreground & 15) ^ kGrey);
}

int BorderPair(Palette palette, int colour) {
  if (palette == Palette::kNone) return 0;
  if (palette == Palette::kEight) return PairFor(palette, colour, colour);
  return kBorderPairBase + (colour & 15);
}

namespace {

// With eight colours a bright foreground is its dark self in bold, which on
// its dark self as background (yellow on brown) vanishes wherever the terminal
// does not brighten bold. Such text shows in bold white instead (bold black
// on light grey), readable either way.
int LegibleForeground(Palette palette, int foreground, int background) {
  if (palette != Palette::kEight || foreground < 8 || (foreground & 7) != background) return foreground;
  return background == kGrey ? kBlack + 8 : kWhite;
}

}  // namespace

Style StyleFor(Palette palette, std::uint8_t attribute) {
  const int background = (attribute >> 4) & 7;
  const int foreground = LegibleForeground(palette, attribute & 15, background);
  Style style;
  style.blink = (attribute & 0x80) != 0;
  style.pair = PairFor(palette, foreground, background);
  if (palette == Palette::kEight || palette == Palette::kNone) style.bold = foreground >= 8;
  // Without colour, dark text on a coloured background (the exit bar, the
  // numbers) shows reversed so that it stands apart from the headings.
  if (palette == Palette::kNone) style.reverse = foreground == kBlack && background != kBlack;
  return style;
}

}  // namespace talmorven::console
