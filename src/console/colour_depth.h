// How many colours the terminal gets, and how: the one rule that picks the
// colour scheme from the environment and the terminal type, the direct-colour
// siblings of 256-colour types, and the values the 16 colours go out as under
// direct colour.
#pragma once

#include <array>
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

// The scheme, and the terminal type to drive ncurses with: TERM's own, or
// its direct-colour sibling.
struct ColourDepth {
  Palette palette = Palette::kNone;
  std::string_view type;  // empty: TERM's own
  friend bool operator==(const ColourDepth&, const ColourDepth&) = default;
};

// The one rule, in this order: NO_COLOR; a direct-colour type; COLORTERM
// announcing 24 bits with a usable sibling (`sibling`, empty when none)
// outside GNU screen; 256 colours; 16; 8; none.
ColourDepth ChooseColourDepth(const ColourSettings& settings, const TypeColours& type, std::string_view sibling);

// A 256-colour type and its direct-colour sibling, the same terminal but for colour.
struct Sibling {
  std::string_view type;
  std::string_view direct;
};
inline constexpr std::array<Sibling, 6> kDirectSiblings{{
    {"xterm-256color", "xterm-direct"},
    {"tmux-256color", "tmux-direct"},
    {"vte-256color", "vte-direct"},
    {"konsole-256color", "konsole-direct"},
    {"alacritty", "alacritty-direct"},
    {"st-256color", "st-direct"},
}};

// The capabilities in which a sibling may differ from its type: they are all
// about colour.
inline constexpr std::array<std::string_view, 11> kColourCapabilities{
    "colors", "pairs", "RGB", "ccc", "CO", "setaf", "setab", "setal", "initc", "oc", "rs1"};

// The direct-colour sibling of a type from the table, or empty.
std::string_view DirectSibling(std::string_view type);

// The capabilities, extended ones included, in which two installed types
// differ, by name and sorted; none when either is not installed.
std::optional<std::vector<std::string>> DifferingCapabilities(const char* type, const char* other);

// The sibling of `type` that may stand in for it: in the table, installed,
// and differing from it in colour capabilities only. Empty otherwise.
std::string_view UsableSibling(const char* type);

// The values to send for the 16 colours under a direct-colour type whose
// colour escapes are `setaf` and `setab`: each colour's classic RGB value, or
// where the type would send that value as a palette index, the nearest value
// it sends as RGB (one step of green). None if a colour cannot go out as RGB.
std::optional<std::array<int, 16>> DirectColours(std::string_view setaf, std::string_view setab);

// The colour depth for this terminal, from the environment and TERM's
// description, read without writing anything. Not while a Terminal exists.
ColourDepth ReadColourDepth();

// The terminal colour of each PC colour under `palette` on the current
// terminal (its escapes decide the direct-colour values).
std::array<int, 16> TerminalColours(Palette palette);

}  // namespace talmorven::console
