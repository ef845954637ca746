/*
 * Pins down both outcomes of LaunchMode, a mode number or the full refusal message, by comparing
 * the whole variant it returns.
 */
#include "web/launch_mode.h"

#include <gtest/gtest.h>

namespace talmorven::web {
namespace {

TEST(LaunchMode, TakesAWholeNumberFromZeroToSevenAndNothingElse) {
  // Null gives mode 3, whereas the empty string below is refused.
  EXPECT_EQ(LaunchMode(nullptr), (std::variant<std::uint8_t, std::string>(std::uint8_t{3})));
  for (int mode = 0; mode <= 7; ++mode) {
    const std::string text = std::to_string(mode);
    EXPECT_EQ(LaunchMode(text.c_str()), (std::variant<std::uint8_t, std::string>(static_cast<std::uint8_t>(mode))));
  }
  struct Refused {
    const char* text;
    const char* shown;
  };
  // 256 would wrap to 0 if narrowed to eight bits before the range check; strtol would accept " 3"
  // and "+3". The escape byte must come back as the four visible characters \x1b.
  for (const Refused& refused : {Refused{"8", "8"}, Refused{"-1", "-1"}, Refused{"", ""}, Refused{"3x", "3x"},
                                 Refused{" 3", " 3"}, Refused{"+3", "+3"}, Refused{"256", "256"},
                                 Refused{"\x1b[2J", "\\x1b[2J"}}) {
    EXPECT_EQ(LaunchMode(refused.text),
              (std::variant<std::uint8_t, std::string>(std::string("talmorven: invalid display mode '") + refused.shown +
                                                       "' (a whole number from 0 to 7)")))
        << refused.text;
  }
}

}  // namespace
}  // namespace talmorven::web
