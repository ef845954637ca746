// Key capabilities of a few terminal types, as their terminfo entries give
// them (infocmp -x), for tables built without a terminfo database.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace talmorven::console::test {

using Entry = std::map<std::string, std::string, std::less<>>;

// xterm-256color's cursor, keypad and function keys, some with modifiers.
inline const Entry kXterm{
    {"kcuu1", "\033OA"},  {"kcud1", "\033OB"},   {"kcub1", "\033OD"},    {"kcuf1", "\033OC"},    {"khome", "\033OH"},
    {"kend", "\033OF"},   {"kpp", "\033[5~"},    {"knp", "\033[6~"},     {"kich1", "\033[2~"},   {"kdch1", "\033[3~"},
    {"kent", "\033OM"},   {"kcbt", "\033[Z"},    {"kb2", "\033OE"},      {"kf1", "\033OP"},      {"kf2", "\033OQ"},
    {"kf5", "\033[15~"},  {"kf10", "\033[21~"},  {"kf11", "\033[23~"},   {"kf12", "\033[24~"},   {"kf13", "\033[1;2P"},
    {"kf14", "\033[1;2Q"}, {"kf23", "\033[23;2~"}, {"kf25", "\033[1;5P"}, {"kf36", "\033[24;5~"}, {"kf37", "\033[1;6P"},
    {"kf49", "\033[1;3P"}, {"kf61", "\033[1;4P"}, {"kri", "\033[1;2A"},  {"kUP", "\033[1;2A"},   {"kUP5", "\033[1;5A"},
    {"kRIT5", "\033[1;5C"}, {"kLFT3", "\033[1;3D"}, {"kHOM", "\033[1;2H"},
};

// linux: F1 to F5 as ESC [ [ A to E, and kf13 (ESC [ 25 ~) Shift+F3 there.
inline const Entry kLinux{
    {"kcuu1", "\033[A"},  {"kcud1", "\033[B"},  {"kf1", "\033[[A"},   {"kf2", "\033[[B"},  {"kf11", "\033[23~"},
    {"kf13", "\033[25~"}, {"kf14", "\033[26~"}, {"kb2", "\033[G"},    {"kcbt", "\033\t"},
};

// rxvt-unicode: F1 as ESC [ 11 ~, its own forms of the modified keys.
inline const Entry kRxvt{
    {"kcuu1", "\033[A"}, {"kf1", "\033[11~"}, {"kf13", "\033[25~"}, {"kLFT", "\033[d"},
    {"kLFT5", "\033Od"}, {"kDC", "\033[3$"},  {"kf11", "\033[23~"},
};

// screen-256color: no modified function keys at all.
inline const Entry kScreen{{"kcuu1", "\033OA"}, {"kf1", "\033OP"}, {"kf2", "\033OQ"}};

// An entry that gives two F1 forms to other keys (as putty's gives ESC O P to
// its keypad's NumLock).
inline const Entry kTakesF1Forms{{"kf2", "\033OP"}, {"kf3", "\033[11~"}};

inline CapabilityLookup LookupIn(const Entry& entry) {
  return [&entry](const char* name) -> std::string_view {
    const auto found = entry.find(name);
    return found == entry.end() ? std::string_view() : std::string_view(found->second);
  };
}

}  // namespace talmorven::console::test
