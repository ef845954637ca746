#include "platform/key_map.h"

#include <chrono>

#include <gtest/gtest.h>

#include "platform/escape_then_one.h"

namespace talmorven::platform {
namespace {

TEST(KeyMap, EachCodeTypedOnThePcKeyboard) {
  struct Case {
    int code;
    std::optional<PcKey> key;
  };
  const Case cases[] = {
      {'1', PcKey{2, '1'}},   {'!', PcKey{2, '!'}},    {'=', PcKey{13, '='}},  {'q', PcKey{16, 'q'}},
      {'Q', PcKey{16, 'Q'}},  {'`', PcKey{41, '`'}},   {'~', PcKey{41, '~'}},  {'z', PcKey{44, 'z'}},
      {'?', PcKey{53, '?'}},  {'\\', PcKey{43, '\\'}}, {'|', PcKey{43, '|'}},  {' ', PcKey{keys::kSpace, ' '}},
      {1, PcKey{30, 1}},      {26, PcKey{44, 26}},     {13, PcKey{keys::kEnter, 13}},
      {10, PcKey{keys::kEnter, 10}},                  {9, PcKey{keys::kTab, 9}},
      {8, PcKey{keys::kBackspace, 8}},                {27, PcKey{keys::kEscape, 27}},
      {kBreakCode, std::nullopt},                      // the break request, not a key
      {0, std::nullopt},      {28, std::nullopt},      {31, std::nullopt},     {127, std::nullopt},
      {128, std::nullopt},    {-1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTyping(c.code), c.key) << "code " << c.code;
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
  const Case cases[] = {
      {"at once", '1', 0ms, true},
      {"at the window's end", '1', EscapeThenOne::kWindow, true},
      {"just past it", '1', EscapeThenOne::kWindow + 1ns, false},
      {"before the Escape (a clock gone back)", '1', -1ms, false},
      {"another key", '2', 10ms, false},
      {"the shifted 1", '!', 10ms, false},
  };
  for (const Case& c : cases) {
    EscapeThenOne rule;
    rule.Escape(t0);
    EXPECT_EQ(rule.CompletesPair(c.character, t0 + c.after), c.pair) << c.what;
  }
  EscapeThenOne rule;
  EXPECT_FALSE(rule.CompletesPair('1', t0)) << "no Escape";
  rule.Escape(t0);
  EXPECT_FALSE(rule.CompletesPair('x', t0 + 1ms));
  EXPECT_FALSE(rule.CompletesPair('1', t0 + 2ms)) << "a key between ends the pair";
  rule.Escape(t0);
  rule.Forget();
  EXPECT_FALSE(rule.CompletesPair('1', t0 + 1ms)) << "an Escape taken up by another key";
}

}  // namespace
}  // namespace talmorven::platform
