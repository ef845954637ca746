/*
 * Checks how characters, codes and named keys become a key number with a character, and when an
 * Escape followed by a 1 counts as a pair. The first three tests run tables of cases through plain
 * functions that keep no state between calls. The last drives a small stateful rule with made-up
 * times, so nothing sleeps: an Escape has to be recorded first, and another key or a call to
 * Forget ends it.
 */
#include "platform/key_map.h"

#include <chrono>

#include <gtest/gtest.h>

#include "platform/escape_then_one.h"

namespace talmorven::platform {
namespace {

TEST(KeyMap, EachCodeTypedOnThePcKeyboard) {
  struct Case {
    int code;
    // Empty when no key types the code, which differs from key 3 with character 0, a real key.
    std::optional<PcKey> key;
  };
  // Case changes only the character: q and Q are both key 16. Control codes 1 and 26 sit on the
  // keys of a and z (30 and 44) and keep the code as their character, while 13 and 10 both map to
  // Enter.
  const Case cases[] = {
      {'1', PcKey{2, '1'}},   {'!', PcKey{2, '!'}},    {'=', PcKey{13, '='}},  {'q', PcKey{16, 'q'}},
      {'Q', PcKey{16, 'Q'}},  {'`', PcKey{41, '`'}},   {'~', PcKey{41, '~'}},  {'z', PcKey{44, 'z'}},
      {'?', PcKey{53, '?'}},  {'\\', PcKey{43, '\\'}}, {'|', PcKey{43, '|'}},  {' ', PcKey{keys::kSpace, ' '}},
      {1, PcKey{30, 1}},      {26, PcKey{44, 26}},     {13, PcKey{keys::kEnter, 13}},
      {10, PcKey{keys::kEnter, 10}},                  {9, PcKey{keys::kTab, 9}},
      {8, PcKey{keys::kBackspace, 8}},                {27, PcKey{keys::kEscape, 27}},
      {0, PcKey{3, 0}},       {28, PcKey{43, 28}},     {29, PcKey{27, 29}},    {30, PcKey{7, 30}},
      {31, PcKey{12, 31}},                             // Ctrl with @ \\ ] ^ _ on their keys
      {kBreakCode, std::nullopt},                      // the break request, not a key
      {127, std::nullopt},
      {128, std::nullopt},    {-1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTyping(c.code), c.key) << "code " << c.code;
}

TEST(KeyMap, CharactersBeyondAsciiTypeTheirCodePage437CodeOnNoKey) {
  struct Case {
    const char* what;
    char32_t character;
    // Key number 0 with a character is text that no key types; an empty key means the character
    // cannot be typed at all.
    PcKey key;
  };
  const Case cases[] = {
      {"a", U'a', {30, 'a'}},
      {"Ctrl+@", U'\0', {3, 0}},
      {"DEL", U'\x7f', {}},
      {"the break code", kBreakCode, {}},
      {"first of the upper half", U'\u00C7', {0, 128}},
      {"e acute", U'\u00E9', {0, 130}},
      {"a umlaut", U'\u00E4', {0, 132}},
      {"sharp s", U'\u00DF', {0, 225}},
      {"full block", U'\u2588', {0, 219}},
      {"no-break space, the last", U'\u00A0', {0, 255}},
      {"euro", U'\u20AC', {}},
      {"an emoji", U'\U0001F600', {}},
      {"a C1 control", U'\u0085', {}},
      {"a code page 437 picture below 32", U'\u263A', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterKey(c.character), c.key) << c.what;
  // Index i stands for code 128 + i. The lookup gives one answer per character, so one listed at
  // two indexes would fail at one of them.
  for (std::size_t i = 0; i < kCodePage437Upper.size(); ++i) {
    EXPECT_EQ(CodePage437Code(kCodePage437Upper[i]), 128 + i) << "code " << 128 + i << " is listed twice";
  }
}

TEST(KeyMap, NamedKeysHaveThePcKeyboardsNumbers) {
  struct Case {
    NamedKey name;
    PcKey key;
  };
  // Keys may share a number and differ by character: the back tab is Tab with 0 instead of 9, and
  // keypad divide is key 53, as is the question mark.
  for (const Case& c : {
           Case{NamedKey::kF1, {keys::kF1, 0}},
           Case{NamedKey::kF10, {68, 0}},
           Case{NamedKey::kF11, {133, 0}},
           Case{NamedKey::kF12, {134, 0}},
           Case{NamedKey::kUp, {keys::kUp, 0}},
           Case{NamedKey::kRight, {keys::kRight, 0}},
           Case{NamedKey::kHome, {71, 0}},
           Case{NamedKey::kPageDown, {81, 0}},
           Case{NamedKey::kDelete, {83, 0}},
           Case{NamedKey::kKeypadCentre, {76, 0}},
           Case{NamedKey::kBackTab, {keys::kTab, 0}},
           Case{NamedKey::kKeypadEnter, {keys::kEnter, 13}},
           Case{NamedKey::kKeypad0, {82, '0'}},
           Case{NamedKey::kKeypad8, {72, '8'}},
           Case{NamedKey::kKeypadDivide, {53, '/'}},
       }) {
    EXPECT_EQ(KeyNamed(c.name), c.key) << static_cast<int>(c.name);
  }
}

TEST(EscapeThenOne, OnlyAOneWithinTheWindowAfterTheEscapeMakesThePair) {
  using namespace std::chrono_literals;
  const EscapeThenOne::Clock::time_point t0{};
  struct Case {
    const char* what;
    std::uint8_t character;
    EscapeThenOne::Clock::duration after;
    bool pair;
  };
  // The window includes its end, and a negative time has to be refused too, which a check of the
  // upper limit alone would let through.
  const Case cases[] = {
      {"at once", '1', 0ms, true},
      {"at the window's end", '1', EscapeThenOne::kWindow, true},
      {"just past it", '1', EscapeThenOne::kWindow + 1ns, false},
      {"before the Escape (a clock gone back)", '1', -1ms, false},
      {"another key", '2', 10ms, false},
      {"the shifted 1", '!', 10ms, false},
  };
  for (const Case& c : cases) {
    // A new rule for each case, so no Escape is left over from the one before.
    EscapeThenOne rule;
    rule.Escape(t0);
    EXPECT_EQ(rule.CompletesPair(c.character, t0 + c.after), c.pair) << c.what;
  }
  EscapeThenOne rule;
  EXPECT_FALSE(rule.CompletesPair('1', t0)) << "no Escape";
  rule.Escape(t0);
  EXPECT_FALSE(rule.CompletesPair('x', t0 + 1ms));
  EXPECT_FALSE(rule.CompletesPair('1', t0 + 2ms)) << "a key between ends the pair";
  // Recorded afresh, so that the refusal below comes from Forget and not from the earlier keys.
  rule.Escape(t0);
  rule.Forget();
  EXPECT_FALSE(rule.CompletesPair('1', t0 + 1ms)) << "an Escape taken up by another key";
}

}  // namespace
}  // namespace talmorven::platform
