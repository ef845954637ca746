/*
 * Checks that $<...> padding is dropped from terminal strings alike by appending, by measuring and
 * by copying into a caller's buffer.
 */
#include "console/padding.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace talmorven::console {
namespace {

TEST(Padding, IsLeftOutWhereverItStandsAndAnUnclosedOneIsText) {
  struct Case {
    const char* value;
    const char* sent;
  };
  for (const Case& c : {Case{"", ""},
                        Case{"\x1b[H", "\x1b[H"},
                        Case{"\x1b[H$<5>", "\x1b[H"},
                        Case{"$<2*/>\x1b[J", "\x1b[J"},
                        Case{"a$<1.5>b$<10*>c", "abc"},
                        Case{"a$<>b", "ab"},
                        Case{"a$<5", "a$<5"},
                        Case{"$ a > b", "$ a > b"},
                        Case{"a$<5>$<3>", "a"}}) {
    // Text already in the string must stay in front, which shows that the call appends.
    std::string out = "kept ";
    AppendWithoutPadding(out, c.value);
    EXPECT_EQ(out, std::string("kept ") + c.sent) << c.value;
    EXPECT_EQ(UnpaddedSize(c.value), std::string(c.sent).size()) << c.value;
  }
}

TEST(Padding, ACopyWithoutItFillsTheRoomGivenOrIsNone) {
  std::array<char, 4> room{};
  // Room is judged by what remains: eight characters shrink to four and fill the buffer exactly.
  EXPECT_EQ(CopyWithoutPadding("ab$<5>cd", room), std::optional<std::string_view>("abcd"));
  EXPECT_EQ(CopyWithoutPadding("$<5>", room), std::optional<std::string_view>(""));
  // Five characters remain for four places, so the result is none rather than the first four.
  EXPECT_EQ(CopyWithoutPadding("abc$<5>de", room), std::nullopt);
}

}  // namespace
}  // namespace talmorven::console
