// How many colours the terminal gets, and how: the one rule that picks the
// colour scheme and the form the colours go out in from the environment and
// the terminal type, the bytes of the program's own 24-bit form, the values
// the 16 colours go out as under direct colour, and each colour's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/palette.h"

namespace talmorven::console {

// What the environment says about colour.
struct ColourSettings {
  bool noColour = false;        // NO_COLOR set and not empty
  bool announces24Bit = false;  // COLORTERM is truecolor or 24bit
  bool insideScreen = false;    // STY set: GNU screen, which drops 24-bit colour
};

// What a terminal type's description says about colour.
struct TypeColours {
  bool hasColours = false;  // it can set a foreground and a background
  int colours = 0;
  int pairs = 0;
  bool direct = false;    // it describes direct colour: the RGB flag, or 2^24 colours
  bool sendsRgb = false;  // it takes every 0xRRGGBB and its escapes can send all 16 colours so
};

// How a colour goes out.
enum class ColourForm {
  kEntry,         // through the type's own setaf and setab
  kSemicolonRgb,  // as ESC[38;2;R;G;Bm and ESC[48;2;R;G;Bm, which the program builds
};

// What the one rule chose: the colour scheme (the palette) and the form its
// colours go out in.
struct ColourChoice {
  Palette palette = Palette::kNone;
  ColourForm form = ColourForm::kEntry;
  friend bool operator==(const ColourChoice&, const ColourChoice&) = default;
};

// The one rule, in this order: NO_COLOR asks for none; a direct-colour type
// keeps its own entry's form (xterm-direct's colons among them); COLORTERM
// announcing 24 bits, outside GNU screen, on a type that gets 256 colours,
// sends the semicolon form, which every terminal surveyed but Eterm reads,
// where the colon form with its empty field loses every colour in qterminal,
// st, zutty and rxvt-unicode; then 256 colours, 16, 8, none. The linux
// console and the 8-colour types never get 24-bit colour.
ColourChoice ChooseColours(const ColourSettings& settings, const TypeColours& type);

// Which colour of a cell an SGR sequence sets.
enum class Layer { kForeground, kBackground };

// One SGR colour sequence, held in place: the writer appends it without
// allocating.
class SgrColour {
 public:
  std::string_view Bytes() const { return {bytes_.data(), size_}; }

 private:
  friend SgrColour SemicolonRgb(Layer layer, std::uint32_t rgb);
  std::array<char, 20> bytes_{};  // ESC[48;2;255;255;255m is 19
  std::size_t size_ = 0;
};

// ESC[38;2;R;G;Bm for the foreground, ESC[48;2;R;G;Bm for the background, in
// decimal, of the 0xRRGGBB value `rgb` (bits above 24 ignored).
SgrColour SemicolonRgb(Layer layer, std::uint32_t rgb);

// The values to send for the 16 colours under a direct-colour type whose
// colour escapes are `setaf` and `setab`: each colour's classic RGB value, or
// where the type would send that value as a palette index, the nearest value
// it sends as RGB (one step of green). None if a colour cannot go out as RGB.
std::optional<std::array<int, 16>> DirectColours(std::string_view setaf, std::string_view setab);

// The bytes that set each PC colour as a foreground and as a background.
struct ColourSequences {
  std::array<std::string, 16> foreground;
  std::array<std::string, 16> background;
};

// The sequences for `choice` on a type whose colour escapes are `setaf` and
// `setab`: the semicolon form of each classic value, or the escapes expanded
// with each colour's terminal colour (under a direct type, the values
// DirectColours gives), without padding. All empty under no colour, or for
// an escape the type lacks. Expanded once at set-up, so that the writer
// only appends them.
ColourSequences ExpandColours(const ColourChoice& choice, std::string_view setaf, std::string_view setab);

// The colours chosen for this terminal, from the environment and TERM's
// description, read without writing anything. Not while a Terminal exists.
ColourChoice ReadColourChoice();

// The terminal colour of each PC colour under `choice` on the current
// terminal: under the semicolon form the classic RGB values themselves,
// under a direct type's own form the values its escapes send as RGB.
std::array<int, 16> TerminalColours(const ColourChoice& choice);

}  // namespace talmorven::console
