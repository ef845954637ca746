// What the console sends, read once from the terminal type's description:
// every fixed string with its padding stripped, the colours expanded for the
// scheme in use, and the flags that decide how the last column behaves.
// Only the moves and the erase of n cells are expanded during the run, as
// each needs, by the program's own expander.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/colour_choice.h"
#include "console/palette.h"
#include "console/parameter_string.h"

namespace talmorven::console {

struct TypeStrings {
  std::string enterScreen;   // smcup: the alternate screen
  std::string leaveScreen;   // rmcup
  std::string keypadOn;      // smkx
  std::string keypadOff;     // rmkx
  std::string cursorHidden;  // civis
  std::string cursorNormal;  // cnorm
  std::string cursorTall;    // cvvis, or cnorm where the type has no tall cursor
  std::string clear;         // clear: the screen blanked, the cursor home
  std::string marginsOff;    // rmam, empty where the type cannot turn its margins off
  std::string marginsOn;     // smam
  std::string cursorAddress;  // cup's format, padding and all: expanded per move
  // Formats expanded per use like cup's, empty where the type lacks them:
  std::string cursorRight;      // cuf: the cursor moved n columns right
  std::string cursorColumn;     // hpa: the cursor moved to a column of its row
  std::string eraseCharacters;  // ech: n cells from the cursor blanked, the cursor kept
  std::string eraseLine;        // el: the rest of the row blanked, the cursor kept
  // Normal attributes and colours, then bold, reverse, blink and underline
  // by their bit (1, 2, 4, 8): sgr's expansions, or sgr0 followed by each
  // attribute's own. Underline is left out where the type cannot show it
  // in colour (ncv).
  std::array<std::string, 16> attributes;
  // The terminal's own colours again (op); empty where it has none, and
  // the attributes' strings reset the colours then.
  std::string defaultColours;
  // Each PC colour as a foreground and as a background under the scheme.
  std::array<std::string, 16> foreground;
  std::array<std::string, 16> background;
  // The two PC colours of each colour pair of the scheme; pair 0 is the
  // terminal's own colours.
  struct PairColours {
    int foreground = 0;
    int background = 0;
  };
  std::array<PairColours, 8 * 16 + 16> pairs{};  // as many as the richest scheme needs
  bool autoMargins = false;    // am: the cursor wraps after the last column
  bool newlineGlitch = false;  // xenl: it wraps only at the next character
  // bce: a clear or an erase paints the current background; without it, the
  // terminal's own.
  bool backColourErase = false;
  Palette palette = Palette::kNone;

  // The cell at the bottom-right corner cannot be written without scrolling.
  bool BottomRightScrolls() const { return autoMargins && !newlineGlitch && marginsOff.empty(); }
  // The string that turns on the attributes of a style (and resets colours).
  std::string_view Attributes(const Style& style) const {
    return attributes[(style.bold ? 1U : 0U) | (style.reverse ? 2U : 0U) | (style.blink ? 4U : 0U) |
                      (style.underline ? 8U : 0U)];
  }
};

// The strings of the current description (LoadedDescription's) for the
// colours of `choice`; colours the type cannot send bring the scheme down to
// none. Throws std::bad_alloc, and TerminalError for a cursor address that
// cannot be expanded.
TypeStrings ReadTypeStrings(const ColourChoice& choice);

// The cursor address of `format` (cup) for a row and a column, padding and
// all, written into `out`; none if it cannot be expanded. ReadTypeStrings
// refuses a type whose cursor address cannot be expanded at either corner
// of the largest screen.
std::optional<std::string_view> CursorAddress(std::string_view format, int row, int column,
                                              std::span<char, kLongestExpansion> out);

// A one-figure format (cuf, hpa, ech) for `figure`, padding and all, written
// into `out`; none if it cannot be expanded. ReadTypeStrings drops the
// formats that cannot be at the widest screen's figure.
std::optional<std::string_view> WithFigure(std::string_view format, int figure,
                                           std::span<char, kLongestExpansion> out);

}  // namespace talmorven::console
