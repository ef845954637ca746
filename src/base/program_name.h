// The program's name, and the prefix every message it writes begins with.
// Paths that cannot build a string (a crash, running out of memory) take a
// message joined to the prefix at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace talmorven::base {

inline constexpr std::string_view kProgram = "talmorven";
inline constexpr std::string_view kMessagePrefix = "talmorven: ";
static_assert(kMessagePrefix.starts_with(kProgram) && kMessagePrefix.size() == kProgram.size() + 2);
// It ends in its literal's null, so that printf's "%s" may take it.
static_assert(kMessagePrefix.data()[kMessagePrefix.size()] == '\0');

// A string literal as a template argument.
template <std::size_t N>
struct Literal {
  consteval Literal(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT: implicit by design
  char chars[N]{};
  static constexpr std::size_t kLength = N - 1;
};

namespace detail {
template <Literal kText>
inline constexpr auto kPrefixed = [] {
  std::array<char, kMessagePrefix.size() + decltype(kText)::kLength + 1> joined{};
  const auto end = std::copy(kMessagePrefix.begin(), kMessagePrefix.end(), joined.begin());
  std::copy_n(kText.chars, decltype(kText)::kLength, end);
  return joined;
}();
}  // namespace detail

// "talmorven: " and `kText`, as one null-terminated string made by the compiler.
template <Literal kText>
constexpr std::string_view Prefixed() {
  return {detail::kPrefixed<kText>.data(), detail::kPrefixed<kText>.size() - 1};
}

}  // namespace talmorven::base
