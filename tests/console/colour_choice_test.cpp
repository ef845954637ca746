/*
 * Checks how a colour choice is made and which bytes follow from it. ChooseColours is given
 * settings and type figures built by hand, while ReadColourChoice comes to the same kind of choice
 * from the environment variables and the terminfo entry named by TERM, so its cases need those
 * entries installed. A choice and a type's two colour escapes then go to ExpandColours, which
 * gives sixteen foreground and sixteen background strings indexed by PC colour; DirectColours and
 * TerminalColours are checked for the RGB values behind them. The cases share no state but the
 * process environment, which the Environment guard clears and puts back around each one.
 */
#include "console/colour_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace talmorven::console {

// Prints a choice in a failure message (found by argument-dependent lookup).
void PrintTo(const ColourChoice& choice, std::ostream* out) {
  // The palette's numeric value is the index, so the names must stand in the order of Palette's
  // enumerators. A palette added there needs a name here, or the lookup runs past the array.
  static constexpr const char* kNames[] = {"none", "8", "16", "256", "direct"};
  *out << kNames[static_cast<int>(choice.palette)] << (choice.form == ColourForm::kSemicolonRgb ? " semicolons" : "");
}

namespace {

// 16,777,216 colours, one for each 24-bit RGB value.
constexpr int kDirectColours = 1 << 24;

TEST(ColourChoice, OneRuleInItsOrder) {
  // After the first flag, false only for the type without colour, come the number of colours, the
  // number of pairs, the RGB flag, and whether the type's own escapes send RGB.
  const TypeColours direct{true, kDirectColours, 65536, true, true};
  const TypeColours wide{true, 256, 65536, false, false};
  const TypeColours eightyEight{true, 88, 7744, false, false};  // rxvt-unicode
  const TypeColours sixteen{true, 16, 256, false, false};
  const TypeColours eight{true, 8, 64, false, false};  // linux, xterm
  // Terminfo lookups give -1 for a number the entry does not have.
  const TypeColours mono{false, -1, -1, false, false};
  const ColourSettings plain{};
  // The settings are NO_COLOR, 24 bits announced, and inside screen, in that order. Here 24 bits
  // are announced as well, so that the cases show NO_COLOR winning over it.
  const ColourSettings noColour{true, true, false};
  const ColourSettings announced{false, true, false};
  const ColourSettings inScreen{false, true, true};
  const ColourSettings screenOnly{false, false, true};
  const ColourChoice entryDirect{Palette::kDirect, ColourForm::kEntry};
  const ColourChoice semicolons{Palette::kDirect, ColourForm::kSemicolonRgb};
  const ColourChoice entry256{Palette::k256, ColourForm::kEntry};
  struct Case {
    const char* what;
    ColourSettings settings;
    TypeColours type;
    ColourChoice expected;
  };
  // An expected value of {} is the choice of no colour. The cases at 144 and 143 pairs hold the
  // limit from both sides: with 143, a direct type falls to no colour, but a 256-colour type falls
  // to eight, which needs no more than the 64 pairs of the plain eight-colour type. Between the
  // palettes a type falls to the next one it can fill, so 88 colours are used as 16.
  for (const Case& c : {
           Case{"NO_COLOR over a direct type", noColour, direct, {}},
           Case{"NO_COLOR over 24 bits announced", noColour, wide, {}},
           Case{"a direct type", plain, direct, entryDirect},
           Case{"a direct type, announced: its own form", announced, direct, entryDirect},
           Case{"a direct type set inside screen", inScreen, direct, entryDirect},
           // A direct type that would send a colour as an index, or lacks pairs, shows none rather than wrong ones.
           Case{"a direct type without RGB escapes", plain, {true, kDirectColours, 65536, true, false}, {}},
           Case{"the RGB flag on 256 colours", plain, {true, 256, 65536, true, false}, {}},
           Case{"a direct type with 144 pairs", plain, {true, kDirectColours, 144, true, true}, entryDirect},
           Case{"a direct type with 143 pairs", plain, {true, kDirectColours, 143, true, true}, {}},
           Case{"a direct type with few pairs", plain, {true, kDirectColours, 64, true, true}, {}},
           Case{"24 bits announced on 256 colours", announced, wide, semicolons},
           Case{"24 bits announced, 32767 pairs (kitty)", announced, {true, 256, 32767, false, false}, semicolons},
           Case{"24 bits announced, 144 pairs", announced, {true, 256, 144, false, false}, semicolons},
           Case{"24 bits announced, 143 pairs: 8 colours", announced, {true, 256, 143, false, false},
                {Palette::kEight, ColourForm::kEntry}},
           Case{"24 bits announced, in screen", inScreen, wide, entry256},
           Case{"256 colours", plain, wide, entry256},
           Case{"256 colours in screen", screenOnly, wide, entry256},
           Case{"88 colours, announced", announced, eightyEight, {Palette::kSixteen, ColourForm::kEntry}},
           Case{"16 colours, announced", announced, sixteen, {Palette::kSixteen, ColourForm::kEntry}},
           Case{"8 colours", plain, eight, {Palette::kEight, ColourForm::kEntry}},
           Case{"8 colours, announced", announced, eight, {Palette::kEight, ColourForm::kEntry}},
           Case{"no colours, announced", announced, mono, {}},
       }) {
    // PrintTo renders both sides, so a failure reads as "direct semicolons" against "256" and not
    // as raw bytes.
    EXPECT_EQ(ChooseColours(c.settings, c.type), c.expected) << c.what;
  }
}

// The three bytes of the value go out as separate decimal numbers, red first. 0x0A6409 must give
// 10;100;9: neither the hexadecimal digits nor a padded 010 or 009 may show up.
TEST(ColourChoice, TheSemicolonFormInDecimalWithoutLeadingZeros) {
  struct Case {
    Layer layer;
    std::uint32_t rgb;
    std::string_view bytes;
  };
  for (const Case& c : {
           Case{Layer::kForeground, 0xFFFF55, "\x1b[38;2;255;255;85m"},
           Case{Layer::kBackground, 0xAA5500, "\x1b[48;2;170;85;0m"},
           Case{Layer::kForeground, 0x000000, "\x1b[38;2;0;0;0m"},  // black as RGB, never an index
           Case{Layer::kBackground, 0xFFFFFF, "\x1b[48;2;255;255;255m"},
           Case{Layer::kForeground, 0x0A6409, "\x1b[38;2;10;100;9m"},
           Case{Layer::kBackground, 0x01FF0063, "\x1b[48;2;255;0;99m"},  // above 24 bits: ignored
       }) {
    // The colour is printed in hexadecimal so that it can be found in the table above as it is
    // written there.
    EXPECT_EQ(SemicolonRgb(c.layer, c.rgb).Bytes(), c.bytes) << std::hex << c.rgb;
  }
}

// Unlike a type's own escapes, this form has no range of small values that turn into palette
// indices. Black and blue therefore keep their exact values here, where DirectColours has to
// change black and, for one kind of entry, blue.
TEST(ColourChoice, TheSemicolonFormSendsTheClassicColoursThemselves) {
  // The index is the PC colour: 1 adds blue, 2 green, 4 red and 8 brightness. Colour 6 breaks the
  // pattern, with its green halved to make brown, AA5500 instead of AAAA00.
  const std::array<int, 16> classic{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  EXPECT_EQ(TerminalColours({Palette::kDirect, ColourForm::kSemicolonRgb}), classic);
}

// The escapes of real direct-colour types: each sends small values as
// palette indices, below 8, 16 or 256.
constexpr const char* kColonForeground =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
// For brown, AA5500 or 11162880, the divisions give 170, then 43605 masked to 85, then 0, so
// 48:2::170:85:0 goes out. A value below 8 takes the first branch: 7 gives 47, an index.
constexpr const char* kColonBackground =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
// Black sent as 0 would come out as 30, palette colour 0. Sent as 000100, or 256, it comes out as
// 38;2;0;1;0.
constexpr const char* kSemicolonForeground =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
constexpr const char* kSemicolonBackground =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
// Values 8 to 15 become the bright indices: 'R' is 82, so 8 gives 90 and 15 gives 97. From 16 up
// the value goes out as RGB.
constexpr const char* kBelow16Foreground =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%?%p1%{16}%<%t%p1%'R'%+%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/"
    "%{255}%&%d:%p1%{255}%&%d%;%;m";
// The background counterpart adds 92, so 8 gives 100 and 15 gives 107.
constexpr const char* kBelow16Background =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e%?%p1%{16}%<%t%p1%{92}%+%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/"
    "%{255}%&%d:%p1%{255}%&%d%;%;m";
// Three ranges of indices: 0 to 7 as 30 to 37, 8 to 15 as 90 to 97, and 16 to 255 as 38;5;n. Blue,
// 0000AA, is 170 and falls in the last, so it would pick palette colour 170.
constexpr const char* kBelow256Foreground =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e%?%p1%{256}%<%t38;5;%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/"
    "%{255}%&%d:%p1%{255}%&%d%;%;m";
// The ranges are those of the foreground, with 40 to 47, 100 to 107 and 48;5;n. DirectColours has
// to find values that miss them in both escapes.
constexpr const char* kBelow256Background =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e%?%p1%{256}%<%t48;5;%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/"
    "%{255}%&%d:%p1%{255}%&%d%;%;m";
// A 256-colour type's: no value goes out as RGB.
constexpr const char* k256Foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
// There is no RGB branch: AA5500 would go out as 48;5;11162880.
constexpr const char* k256Background = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

// DirectColours gets the sixteen values to send through a type's own escapes, or nothing if these
// escapes cannot carry RGB. A colour that would be read as an index gets one step of green, the
// smallest change that lifts it to 256 or above: blue 0000AA becomes 0001AA, which is 426.
TEST(ColourChoice, DirectColoursGoOutAsRgbNeverAsAnIndex) {
  const std::array<int, 16> classic{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  struct Case {
    const char* what;
    const char* setaf;
    const char* setab;
    std::map<int, int> changed;  // PC colour to the value sent instead of its own
  };
  for (const Case& c : {
           Case{"indices below 8, colons", kColonForeground, kColonBackground, {{0, 0x000100}}},
           Case{"indices below 8, semicolons", kSemicolonForeground, kSemicolonBackground, {{0, 0x000100}}},
           // 000008 would be palette colour 8 here, so black takes a step of green.
           Case{"indices below 16", kBelow16Foreground, kBelow16Background, {{0, 0x000100}}},
           Case{"indices below 256", kBelow256Foreground, kBelow256Background, {{0, 0x000100}, {1, 0x0001AA}}},
       }) {
    // Each case starts from the classic colours and replaces only those listed in changed, so a
    // colour altered without need fails as well.
    std::array<int, 16> expected = classic;
    for (const auto& [colour, value] : c.changed) expected[static_cast<std::size_t>(colour)] = value;
    EXPECT_EQ(DirectColours(c.setaf, c.setab), expected) << c.what;
  }
  // Each value comes out of these escapes as an index, so there is no set of colours to return.
  EXPECT_EQ(DirectColours(k256Foreground, k256Background), std::nullopt);
  // Both escapes must carry a colour: one that sends it as an index spoils it.
  EXPECT_EQ(DirectColours(kColonForeground, k256Background), std::nullopt);
  EXPECT_EQ(DirectColours("", ""), std::nullopt);
}

// What a writer appends for brown (PC 6) and yellow (14) as foreground and
// background, and black as a foreground, under each choice, from the escapes
// of real entries.
TEST(ColourChoice, EachColoursSequencesExpandedOnceForTheWriter) {
  // The escapes count colours in the terminal's order, where red is 1 and blue 4, the reverse of
  // the PC's. PC brown, 6, is therefore sent as 3 and gives 33.
  constexpr const char* k8Foreground = "\x1b[3%p1%dm";
  constexpr const char* k8Background = "\x1b[4%p1%dm";
  // PC yellow, 14, is sent as 11, and 82 + 11 gives 93; for the background, 92 + 11 gives 103.
  // Eight colours have no bright half, so there yellow ends up as brown's 33.
  constexpr const char* k16Foreground = "\x1b[%?%p1%{8}%<%t%p1%{30}%+%e%p1%'R'%+%;%dm";
  constexpr const char* k16Background = "\x1b[%?%p1%{8}%<%t%p1%'('%+%e%p1%{92}%+%;%dm";
  struct Case {
    const char* what;
    ColourChoice choice;
    const char* setaf;
    const char* setab;
    std::array<std::string_view, 5> expected;  // brown fg, brown bg, yellow fg, yellow bg, black fg
  };
  for (const Case& c : {
           Case{"8 colours", {Palette::kEight, ColourForm::kEntry}, k8Foreground, k8Background,
                {"\x1b[33m", "\x1b[43m", "\x1b[33m", "\x1b[43m", "\x1b[30m"}},
           Case{"16 colours", {Palette::kSixteen, ColourForm::kEntry}, k16Foreground, k16Background,
                {"\x1b[33m", "\x1b[43m", "\x1b[93m", "\x1b[103m", "\x1b[30m"}},
           Case{"256 colours", {Palette::k256, ColourForm::kEntry}, k256Foreground, k256Background,
                {"\x1b[38;5;130m", "\x1b[48;5;130m", "\x1b[38;5;227m", "\x1b[48;5;227m", "\x1b[38;5;16m"}},
           Case{"a direct type's colons", {Palette::kDirect, ColourForm::kEntry}, kColonForeground, kColonBackground,
                {"\x1b[38:2::170:85:0m", "\x1b[48:2::170:85:0m", "\x1b[38:2::255:255:85m", "\x1b[48:2::255:255:85m",
                 "\x1b[38:2::0:1:0m"}},
           // The program's own form, whatever the entry's escapes: black is RGB too.
           Case{"semicolons", {Palette::kDirect, ColourForm::kSemicolonRgb}, k256Foreground, k256Background,
                {"\x1b[38;2;170;85;0m", "\x1b[48;2;170;85;0m", "\x1b[38;2;255;255;85m", "\x1b[48;2;255;255;85m",
                 "\x1b[38;2;0;0;0m"}},
           Case{"padding stripped", {Palette::kEight, ColourForm::kEntry}, "\x1b[3%p1%dm$<2>", "$<5/>\x1b[4%p1%dm",
                {"\x1b[33m", "\x1b[43m", "\x1b[33m", "\x1b[43m", "\x1b[30m"}},
       }) {
    const ColourSequences sequences = ExpandColours(c.choice, c.setaf, c.setab);
    // These are views into the strings of sequences, which must outlive them.
    const std::array<std::string_view, 5> got{sequences.foreground[6], sequences.background[6],
                                              sequences.foreground[14], sequences.background[14],
                                              sequences.foreground[0]};
    EXPECT_EQ(got, c.expected) << c.what;
  }
  const ColourSequences none = ExpandColours({}, k256Foreground, k256Background);
  // Only the missing foreground escape leaves its strings empty; the backgrounds are still
  // expanded.
  const ColourSequences lacking = ExpandColours({Palette::k256, ColourForm::kEntry}, "", k256Background);
  for (std::size_t colour = 0; colour < 16; ++colour) {
    // The joined string is empty only if both halves are.
    EXPECT_EQ(none.foreground[colour] + none.background[colour], "") << colour;
    EXPECT_EQ(lacking.foreground[colour], "") << colour;
    EXPECT_NE(lacking.background[colour], "") << colour;
  }
}

// Unsets the variables the colour choice reads, for a scope, and puts the old values back.
class Environment {
 public:
  Environment() {
    for (const char* name : {"TERM", "COLORTERM", "STY", "NO_COLOR", "TERMINFO"}) {
      const char* old = std::getenv(name);
      // The value is copied before unsetenv, since the pointer from getenv may not outlast a
      // change to the environment.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(name);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // A copy would put the old values back a second time, perhaps over variables set since.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // An empty optional means the variable was unset, which differs from set but empty. The names
  // are string literals, so keeping the pointers is enough.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(ColourChoice, ReadFromTheEnvironmentAndTheTerminalType) {
  const ColourChoice semicolons{Palette::kDirect, ColourForm::kSemicolonRgb};
  const ColourChoice entryDirect{Palette::kDirect, ColourForm::kEntry};
  const ColourChoice entry256{Palette::k256, ColourForm::kEntry};
  struct Case {
    const char* term;
    const char* colourTerm;
    const char* sty;
    const char* noColour;
    ColourChoice expected;
  };
  // COLORTERM counts only as "truecolor" or "24bit" in lower case; "TrueColor" and "yes" leave the
  // 256 colours of the entry. An unknown TERM gives no colour, whatever is announced.
  for (const Case& c : {
           Case{"xterm-256color", nullptr, nullptr, nullptr, entry256},
           Case{"xterm-256color", "truecolor", nullptr, nullptr, semicolons},  // qterminal's default
           Case{"tmux-256color", "24bit", nullptr, nullptr, semicolons},
           Case{"gnome-256color", "truecolor", nullptr, nullptr, semicolons},  // no sibling needed
           Case{"rxvt-unicode-256color", "truecolor", nullptr, nullptr, semicolons},
           Case{"xterm-256color", "truecolor", "4242.pts-1.host", nullptr, entry256},
           Case{"xterm-256color", "truecolor", "", nullptr, semicolons},  // empty: unset
           Case{"xterm-256color", "TrueColor", nullptr, nullptr, entry256},
           Case{"xterm-256color", "yes", nullptr, nullptr, entry256},
           Case{"xterm-256color", "truecolor", nullptr, "1", {}},
           Case{"xterm-direct", nullptr, nullptr, nullptr, entryDirect},
           Case{"xterm-direct", "truecolor", nullptr, nullptr, entryDirect},  // keeps its own colons
           Case{"xterm-direct256", nullptr, "4242.pts-1.host", nullptr, entryDirect},
           Case{"vte-direct", nullptr, nullptr, nullptr, entryDirect},
           Case{"xterm", "truecolor", nullptr, nullptr, {Palette::kEight, ColourForm::kEntry}},
           Case{"linux", "truecolor", nullptr, nullptr, {Palette::kEight, ColourForm::kEntry}},
           Case{"rxvt-unicode", "truecolor", nullptr, nullptr, {Palette::kSixteen, ColourForm::kEntry}},
           Case{"xterm-16color", nullptr, nullptr, nullptr, {Palette::kSixteen, ColourForm::kEntry}},
           Case{"vt100", "truecolor", nullptr, nullptr, {}},
           Case{"no-such-type", "truecolor", nullptr, nullptr, {}},
       }) {
    // Made anew for each case and before the first setenv, so that one case's variables do not
    // reach the next. It needs its name: an unnamed temporary would restore the environment at the
    // end of this statement.
    const Environment environment;
    setenv("TERM", c.term, 1);
    if (c.colourTerm != nullptr) setenv("COLORTERM", c.colourTerm, 1);
    if (c.sty != nullptr) setenv("STY", c.sty, 1);
    if (c.noColour != nullptr) setenv("NO_COLOR", c.noColour, 1);
    EXPECT_EQ(ReadColourChoice(), c.expected) << c.term << " " << (c.colourTerm ? c.colourTerm : "-");
  }
}

}  // namespace
}  // namespace talmorven::console
