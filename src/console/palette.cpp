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

// Whether an ANSI colour is light in the common default palettes: black text
// on it, and only light colours on black, measure 3:1 or more in each.
constexpr bool Light(int ansi) { return ansi == 2 || ansi == 3 || ansi == 6 || ansi == 7; }

// What a foreground shows as under eight colours: a PC colour and an underline.
struct Ink {
  int colour;
  bool underline;
};

// The eight-colour rule. It guarantees a WCAG contrast of at least 3:1
// between every character and its cell's background, in the default palettes
// of xterm, VTE (Tango) and alacritty, whether the terminal brightens bold or
// not, on the backgrounds black, green, cyan, brown and light grey (on red,
// blue and magenta no colour of the eight reaches it in all three). Text on a
// light background is black; on a dark one a light colour stays and a dark
// one turns light grey. Bold is never used: brightened, it turns black dark
// grey, and not brightened it leaves yellow the brown it stands on. A bright
// colour is underlined instead, which keeps the headings apart from the
// black numbers. A foreground that is its background's own colour stays: it
// is meant to hide.
Ink EightColourInk(int foreground, int background) {
  if (foreground == background) return {foreground, false};
  const bool bright = foreground >= 8;
  if (Light(kAnsiColours[background])) return {kBlack, bright};
  const int dark = foreground & 7;
  return {Light(kAnsiColours[dark]) ? dark : kGrey, bright};
}

}  // namespace

Style StyleFor(Palette palette, std::uint8_t attribute) {
  const int background = (attribute >> 4) & 7;
  const int foreground = attribute & 15;
  Style style;
  style.blink = (attribute & 0x80) != 0;
  if (palette == Palette::kEight) {
    const Ink ink = EightColourInk(foreground, background);
    style.pair = PairFor(palette, ink.colour, background);
    style.underline = ink.underline;
    return style;
  }
  style.pair = PairFor(palette, foreground, background);
  // Without colour, headings show in bold, and dark text on a coloured
  // background (the exit bar, the numbers) reversed, so that they stand apart.
  if (palette == Palette::kNone) {
    style.bold = foreground >= 8;
    style.reverse = foreground == kBlack && background != kBlack;
  }
  return style;
}

Style StyleFor(Palette palette, platform::Cell cell) {
  Style style = StyleFor(palette, cell.attribute);
  // Code page 437 draws nothing for 0, 32 and 255.
  if (cell.character == 0 || cell.character == ' ' || cell.character == 0xFF) style.underline = false;
  return style;
}

}  // namespace talmorven::console
