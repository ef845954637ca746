/*
 * Pins how curses input becomes PC key events. Tables of inputs go through Translate, which judges
 * one input by itself, and through Decode, where an Escape can change what a later input means,
 * even one from a later call. Time is passed in as an argument, so the tests about time need
 * neither sleep nor clock. The remaining tables check which byte sequences are taught as F1, when
 * a terminal entry's own meaning prevails, and how the escape delay is read from text.
 */
#include "console/keys.h"

// Both macros must stand before <curses.h>: the first declares the wide-character functions, the
// second keeps curses from defining its functions as macros, whose short names would rewrite
// ordinary C++ names in later headers.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace talmorven::console {

// Failures show events by name and number rather than as bytes.
void PrintTo(const KeyEvent& e, std::ostream* out) {
  // GoogleTest finds this overload by argument-dependent lookup, so it has to stay outside the
  // unnamed namespace below.
  if (e.kind == KeyEvent::Kind::kBreak) {
    *out << "break";
  } else {
    *out << "key " << static_cast<int>(e.keyNumber) << " char " << static_cast<int>(e.character);
  }
}

namespace {

// The flag keeps characters and curses key codes apart, since their numbers overlap: 258 is
// KEY_DOWN as a code but a letter, U+0102, as a wide character.
constexpr Input Char(int code) { return {code, false}; }
constexpr Input Code(int code) { return {code, true}; }
// Key numbers follow the PC's scan codes, such as 59 for F1 and 72 for up. Keys that type nothing
// keep character 0.
constexpr KeyEvent Down(std::uint8_t keyNumber, std::uint8_t character = 0) {
  return {KeyEvent::Kind::kKeyDown, keyNumber, character};
}
constexpr KeyEvent kBreak{KeyEvent::Kind::kBreak, 0, 0};
// The flags say which modified F1 codes mean F1 on this terminal. The second one governs
// KEY_F(25), where 25 = 1 + 2 * 12.
constexpr std::array<bool, 5> kXtermF1{true, true, true, true, true};

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;
// An hour past the clock's epoch, far more than the Escape window, so a time point left at zero
// cannot pass for a recent Escape.
const Clock::time_point kStart{std::chrono::hours(1)};

// All inputs of one call share the time `at`. The decoder comes by reference because it must
// remember an Escape from one call to the next.
std::vector<KeyEvent> Decode(KeyDecoder& decoder, std::vector<Input> inputs, Clock::time_point at = kStart) {
  std::vector<KeyEvent> events;
  decoder.Decode(inputs, at, [&](const KeyEvent& e) { events.push_back(e); });
  return events;
}

TEST(KeyDecoder, SingleInputs) {
  const KeyDecoder decoder(kXtermF1);
  struct Case {
    const char* name;
    Input input;
    // Empty means that the input yields no event at all, which is different from a break.
    std::optional<KeyEvent> expected;
  };
  // Modified function keys are numbered in blocks of twelve: KEY_F(29) is 5 + 2 * 12, so F5, key
  // 59 + 4 = 63. KEY_F(23) is 11 + 12, so F11, which has no key here. Curses reserves 64 function
  // key codes from KEY_F(0), so KEY_F(0) + 64 is the first one past them. Shifted characters share
  // a key number and differ in the character: 'a' and 'A' are both 30, '1' and '!' both 2.
  const Case cases[] = {
      {"F1", Code(KEY_F(1)), Down(59)},
      {"F2", Code(KEY_F(2)), Down(60)},
      {"F10", Code(KEY_F(10)), Down(68)},
      {"Shift+F1", Code(KEY_F(13)), Down(59)},
      {"Ctrl+F1", Code(KEY_F(25)), Down(59)},
      {"Ctrl+Shift+F1", Code(KEY_F(37)), Down(59)},
      {"Alt+F1", Code(KEY_F(49)), Down(59)},
      {"Alt+Shift+F1", Code(KEY_F(61)), Down(59)},
      {"Ctrl+F5", Code(KEY_F(29)), Down(63)},
      {"taught F1 form", Code(ExtraF1Code()), Down(59)},
      {"up", Code(KEY_UP), Down(72)},
      {"left", Code(KEY_LEFT), Down(75)},
      {"right", Code(KEY_RIGHT), Down(77)},
      {"down", Code(KEY_DOWN), Down(80)},
      {"keypad Enter", Code(KEY_ENTER), Down(28, 13)},
      {"Enter", Char(13), Down(28, 13)},
      {"Backspace (DEL)", Char(127), Down(14, 8)},
      {"Backspace (BS)", Char(8), Down(14, 8)},
      {"Tab", Char(9), Down(15, 9)},
      {"Escape", Char(27), Down(1, 27)},
      {"space", Char(' '), Down(57, ' ')},
      {"a", Char('a'), Down(30, 'a')},
      {"A", Char('A'), Down(30, 'A')},
      {"q", Char('q'), Down(16, 'q')},
      {"m", Char('m'), Down(50, 'm')},
      {"1", Char('1'), Down(2, '1')},
      {"0", Char('0'), Down(11, '0')},
      {"!", Char('!'), Down(2, '!')},
      {"backslash", Char('\\'), Down(43, '\\')},
      {"Ctrl+A", Char(1), Down(30, 1)},
      {"Ctrl+Z", Char(26), Down(44, 26)},
      {"Ctrl+C is a break, not a key", Char(3), kBreak},
      {"F11 with Shift", Code(KEY_F(23)), std::nullopt},
      {"beyond the function keys", Code(KEY_F(0) + 64), std::nullopt},
      {"mouse", Code(KEY_MOUSE), std::nullopt},
      {"character beyond ASCII", Char(0xE9), std::nullopt},
      {"NUL", Char(0), std::nullopt},
      {"Ctrl+backslash", Char(28), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decoder.Translate(c.input), c.expected) << c.name;
}

// The flags concern F1 alone. A modified F1 code whose flag is off gives no key, while KEY_F(1)
// and the taught code need no flag. KEY_F(14) is 2 + 12 and stays F2, key 60, with its flag off.
TEST(KeyDecoder, ModifiedF1CodesOnlyWhereTheTerminalMeansF1ByThem) {
  // On the Linux console and rxvt, kf13 is Shift+F3: KEY_F(13) must not end the run there.
  const KeyDecoder decoder({false, true, false, false, false});
  EXPECT_EQ(decoder.Translate(Code(KEY_F(13))), std::nullopt);
  EXPECT_EQ(decoder.Translate(Code(KEY_F(25))), Down(59));
  EXPECT_EQ(decoder.Translate(Code(KEY_F(49))), std::nullopt);
  EXPECT_EQ(decoder.Translate(Code(KEY_F(1))), Down(59));
  EXPECT_EQ(decoder.Translate(Code(ExtraF1Code())), Down(59));
  EXPECT_EQ(decoder.Translate(Code(KEY_F(14))), Down(60)) << "other keys keep their number";
}

// Terminals often send Alt as an Escape before the key, so an Escape directly before F1 in the
// same batch is swallowed. Only the nearest one goes: Escape, Escape, F1 still delivers the first
// Escape. Before any other key the Escape remains an event of its own.
TEST(KeyDecoder, EscapeAtOnceFollowedByF1IsOneF1) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<KeyEvent> expected;
  };
  const Case cases[] = {
      {"Escape, F1", {Char(27), Code(KEY_F(1))}, {Down(59)}},
      {"Escape, taught F1", {Char(27), Code(ExtraF1Code())}, {Down(59)}},
      {"Escape, Escape, F1", {Char(27), Char(27), Code(KEY_F(1))}, {Down(1, 27), Down(59)}},
      {"Escape alone", {Char(27)}, {Down(1, 27)}},
      {"Escape, F2", {Char(27), Code(KEY_F(2))}, {Down(1, 27), Down(60)}},
      {"Escape, letter (Alt+x)", {Char(27), Char('x')}, {Down(1, 27), Down(45, 'x')}},
      {"F1, Escape", {Code(KEY_F(1)), Char(27)}, {Down(59), Down(1, 27)}},
      {"unknown input between keys", {Char('a'), Code(KEY_MOUSE), Char(3), Char('b')},
       {Down(30, 'a'), kBreak, Down(48, 'b')}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(kXtermF1);
    EXPECT_EQ(Decode(decoder, c.inputs), c.expected) << c.name;
  }
}

// Unlike the Escape before F1, this Escape is always delivered, and the 1 that follows turns into
// F1. Escape need not be held back to see whether a 1 will come.
TEST(KeyDecoder, EscapeThenOneWithinASecondIsEscapeAndF1) {
  constexpr KeyEvent kEscape = Down(1, 27);
  constexpr KeyEvent kF1 = Down(59);
  constexpr KeyEvent kOne = Down(2, '1');
  // Batches of inputs, each read some time after the first.
  struct Batch {
    // Counted from kStart, not from the batch before.
    milliseconds at;
    std::vector<Input> inputs;
  };
  struct Case {
    const char* name;
    std::vector<Batch> batches;
    std::vector<KeyEvent> expected;
  };
  // The limit is inclusive: a 1 exactly this long after the Escape is F1, one millisecond later it
  // is a plain 1.
  const milliseconds window = KeyDecoder::kEscapeOneWindow;
  // The 1 must be the very next input. Even a mouse code, which yields no event, breaks the pair,
  // and so does a letter. A pair is used up by its 1, so a second 1 is plain, and an Escape
  // swallowed by F1 is not there to pair with a later 1.
  const Case cases[] = {
      {"in one batch (Alt+1)", {{milliseconds(0), {Char(27), Char('1')}}}, {kEscape, kF1}},
      {"in two batches", {{milliseconds(0), {Char(27)}}, {milliseconds(300), {Char('1')}}}, {kEscape, kF1}},
      {"a second apart", {{milliseconds(0), {Char(27)}}, {window, {Char('1')}}}, {kEscape, kF1}},
      {"more than a second apart", {{milliseconds(0), {Char(27)}}, {window + milliseconds(1), {Char('1')}}},
       {kEscape, kOne}},
      {"Escape alone", {{milliseconds(0), {Char(27)}}}, {kEscape}},
      {"1 alone", {{milliseconds(0), {Char('1')}}}, {kOne}},
      {"1 then Escape", {{milliseconds(0), {Char('1'), Char(27)}}}, {kOne, kEscape}},
      {"a key between", {{milliseconds(0), {Char(27), Char('a'), Char('1')}}}, {kEscape, Down(30, 'a'), kOne}},
      {"an unknown input between", {{milliseconds(0), {Char(27)}}, {milliseconds(10), {Code(KEY_MOUSE), Char('1')}}},
       {kEscape, kOne}},
      {"the 1 is taken once", {{milliseconds(0), {Char(27), Char('1'), Char('1')}}}, {kEscape, kF1, kOne}},
      {"Escape, Escape, 1", {{milliseconds(0), {Char(27), Char(27), Char('1')}}}, {kEscape, kEscape, kF1}},
      {"Shift+1 is another key", {{milliseconds(0), {Char(27), Char('!')}}}, {kEscape, Down(2, '!')}},
      {"Escape before F1 starts no pair", {{milliseconds(0), {Char(27), Code(KEY_F(1)), Char('1')}}}, {kF1, kOne}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(kXtermF1);
    std::vector<KeyEvent> events;
    // One decoder serves all batches of a case, so an Escape from the first can still meet a 1 in
    // the second.
    for (const Batch& batch : c.batches) {
      for (const KeyEvent& e : Decode(decoder, batch.inputs, kStart + batch.at)) events.push_back(e);
    }
    EXPECT_EQ(events, c.expected) << c.name;
  }
}

// Every F1 form a terminal may send without its terminfo entry naming it,
// listed here apart from the code's own list: each must be taught.
TEST(KeyDecoder, TeachesEveryFormOfF1) {
  struct Form {
    const char* name;
    std::string_view sequence;
  };
  // In the forms with a modifier, the digit before P is 1 plus 1 for Shift, 2 for Alt and 4 for
  // Ctrl: Ctrl+Alt+Shift gives 1 + 4 + 2 + 1 = 8. SS3 is the two bytes ESC O.
  const Form kForms[] = {
      {"F1 (xterm)", "\033OP"},
      {"F1 (vt220)", "\033[11~"},
      {"F1 (Linux console)", "\033[[A"},
      {"Shift+F1", "\033[1;2P"},
      {"Alt+F1", "\033[1;3P"},
      {"Alt+Shift+F1", "\033[1;4P"},
      {"Ctrl+F1", "\033[1;5P"},
      {"Ctrl+Shift+F1", "\033[1;6P"},
      {"Ctrl+Alt+F1", "\033[1;7P"},
      {"Ctrl+Alt+Shift+F1", "\033[1;8P"},
      {"Shift+F1 (SS3)", "\033O2P"},
      {"Alt+F1 (SS3)", "\033O3P"},
      {"Alt+Shift+F1 (SS3)", "\033O4P"},
      {"Ctrl+F1 (SS3)", "\033O5P"},
      {"Ctrl+Shift+F1 (SS3)", "\033O6P"},
      {"Ctrl+Alt+F1 (SS3)", "\033O7P"},
      {"Ctrl+Alt+Shift+F1 (SS3)", "\033O8P"},
      {"Ctrl+F1 (rxvt)", "\033[11^"},
  };
  const auto taught = ExtraF1Forms();
  for (const Form& form : kForms) {
    const bool listed = std::any_of(taught.begin(), taught.end(),
                                    [&](const F1Form& f) { return f.sequence == form.sequence; });
    EXPECT_TRUE(listed) << form.name << " is not taught";
    // A string_view need not end in a zero byte, so it is copied into a string before its
    // characters are passed as a C string.
    EXPECT_TRUE(IsF1Sequence(std::string(form.sequence).c_str())) << form.name;
  }
  // The forms above are distinct and each was looked up, so an equal count also rules out a taught
  // form that this table lacks.
  EXPECT_EQ(taught.size(), std::size(kForms)) << "the taught forms and these differ";
}

// What an entry already gives the bytes decides: a form is taught where the
// entry lacks it, never over F1 itself, and over another key only for ESC O P
// (putty's entry gives it to the keypad's NumLock, kpNUM).
TEST(KeyDecoder, TeachesEscOPOverAnotherKeyAndNoOtherForm) {
  // A missing form fails the test and yields an empty one, so the end iterator is never
  // dereferenced. ASSERT_NE cannot be used here, because it returns without a value.
  const auto form = [](std::string_view sequence) {
    const auto forms = ExtraF1Forms();
    const auto found = std::find_if(forms.begin(), forms.end(), [&](const F1Form& f) { return f.sequence == sequence; });
    EXPECT_NE(found, forms.end()) << sequence.substr(1);
    return found != forms.end() ? *found : F1Form{};
  };
  const int keypadNumLock = KEY_MAX + 7;  // a code ncurses gives an extended key such as kpNUM
  struct Case {
    std::string_view sequence;
    // The key code the terminal's entry already gives these bytes, 0 if none.
    int definedAs;
    bool taught;
  };
  for (const Case& c : {
           Case{"\033OP", 0, true},
           Case{"\033OP", keypadNumLock, true},
           Case{"\033OP", KEY_F(1), false},
           Case{"\033OP", ExtraF1Code(), false},
           Case{"\033[11~", keypadNumLock, false},
           Case{"\033[11~", 0, true},
           Case{"\033[1;2P", KEY_F(13), false},  // Shift+F1 by the entry's own kf13: left to the decoder
           Case{"\033[1;2P", 0, true},
           Case{"\033[[A", KEY_F(1), false},
       }) {
    EXPECT_EQ(ShouldTeach(form(c.sequence), c.definedAs), c.taught) << c.sequence.substr(1) << " defined as " << c.definedAs;
  }
}

TEST(EscapeDelay, EscdelayWhereItIsAWholeNumberElseLongEnoughForASlowLink) {
  struct Case {
    const char* escdelay;
    int ms;
  };
  // Zero is a delay in its own right, not a missing value. Text that is not wholly a number is
  // refused outright, so "25ms" gives 100 and not 25, as does a figure too large for an int.
  for (const Case& c : {
           Case{nullptr, 100},
           Case{"10", 10},
           Case{"0", 0},
           Case{"1000", 1000},
           Case{"", 100},
           Case{"-5", 100},
           Case{"25ms", 100},
           Case{"fast", 100},
           Case{"99999999999", 100},
       }) {
    EXPECT_EQ(EscapeDelayMs(c.escdelay), c.ms) << (c.escdelay ? c.escdelay : "(unset)");
  }
}

TEST(KeyDecoder, RecognisesTheF1SequencesItTeaches) {
  for (const F1Form& form : ExtraF1Forms()) {
    EXPECT_TRUE(IsF1Sequence(std::string(form.sequence).c_str())) << form.sequence.substr(1);
  }
  // Near misses: ESC O Q and ESC [1;2Q differ from F1 forms only in their last letter, and a bare
  // ESC is merely how they all begin.
  for (const char* other : {"\033OQ", "\033[25~", "\033[1;2Q", "", "\033"}) {
    EXPECT_FALSE(IsF1Sequence(other)) << other + 1;
  }
  // Null is a permitted argument and counts as no sequence.
  EXPECT_FALSE(IsF1Sequence(nullptr));
  EXPECT_TRUE(IsF1Sequence("\033[1;2P")) << "xterm's Shift+F1";
  EXPECT_TRUE(IsF1Sequence("\033[1;3P")) << "xterm's Alt+F1";
}

}  // namespace
}  // namespace talmorven::console
