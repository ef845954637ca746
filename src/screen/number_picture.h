// Number pictures such as "##,###" and the two number formats of printing,
// formatted into fixed buffers: nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "sim/single.h"

namespace talmorven::screen {

// A numeric field of "#" and "," positions; a "," anywhere after the first
// "#" switches thousands separators on. Pictures are fixed texts of the
// program, so they are read when it is compiled and a bad one does not build.
class NumberPicture {
 public:
  static constexpr int kMaxWidth = 31;

  // Implicit, so that a picture is written as its text: BeginPicturePrint("####").
  consteval NumberPicture(const char* text) {
    if (text[0] != '#') throw "a picture starts with '#'";
    for (; *text != '\0'; ++text) {
      if (*text != '#' && *text != ',') throw "a picture holds only '#' and ','";
      separators_ = separators_ || *text == ',';
      ++width_;
    }
    if (width_ > kMaxWidth) throw "picture too wide";
  }

  constexpr int Width() const { return width_; }
  constexpr bool Separators() const { return separators_; }

 private:
  std::uint8_t width_ = 0;
  bool separators_ = false;
};

// A formatted number: the text sits at the end of a buffer of blanks, so
// right-aligning it only moves the start.
class NumberText {
 public:
  // Room for the widest picture, or a "%", a sign, ten digits and three separators.
  static constexpr std::size_t kCapacity = NumberPicture::kMaxWidth + 1;

  NumberText() : chars_(kBlanks) {}

  std::string_view View() const { return {chars_.data() + begin_, kCapacity - begin_}; }
  std::size_t Length() const { return kCapacity - begin_; }

  // Puts a character in front of the text.
  void Prepend(char c) { chars_[--begin_] = c; }
  // Puts three characters in front of the text.
  void Prepend(const char (&three)[3]) {
    begin_ -= 3;
    chars_[begin_] = three[0];
    chars_[begin_ + 1] = three[1];
    chars_[begin_ + 2] = three[2];
  }
  // Widens the text with the blanks in front of it to `length` characters.
  void WidenTo(std::size_t length) { begin_ = kCapacity - length; }

 private:
  static constexpr std::array<char, kCapacity> kBlanks = [] {
    std::array<char, kCapacity> blanks{};
    blanks.fill(' ');
    return blanks;
  }();

  std::array<char, kCapacity> chars_;
  std::size_t begin_ = kCapacity;
};

namespace detail {

// The three digits of every number below 1000: digits go out a group at a
// time, one division per three digits.
inline constexpr auto kGroups = [] {
  std::array<char[3], 1000> groups{};
  for (int n = 0; n < 1000; ++n) {
    groups[n][0] = static_cast<char>('0' + n / 100);
    groups[n][1] = static_cast<char>('0' + n / 10 % 10);
    groups[n][2] = static_cast<char>('0' + n % 10);
  }
  return groups;
}();

// The same groups with blanks for leading zeros: 7 gives "  7".
inline constexpr auto kPaddedGroups = [] {
  auto groups = kGroups;
  for (auto& group : groups) {
    if (group[0] == '0') group[0] = ' ';
    if (group[0] == ' ' && group[1] == '0') group[1] = ' ';
  }
  return groups;
}();

// The whole number a value prints as: fractions drop, and magnitudes beyond
// 32 bits (which no print of this program reaches) show as the largest.
inline std::uint32_t Magnitude(sim::Single value) {
  constexpr sim::Single kLimit = 4294967296.0f;
  const sim::Single magnitude = value < 0 ? -value : value;
  return magnitude < kLimit ? static_cast<std::uint32_t>(magnitude) : std::numeric_limits<std::uint32_t>::max();
}

// Puts the decimal digits of n in front of the text, with a "," between groups of three when asked.
inline void PrependDigits(NumberText& text, std::uint32_t n, bool grouped) {
  while (n >= 1000) {
    text.Prepend(kGroups[n % 1000]);
    n /= 1000;
    if (grouped) text.Prepend(',');
  }
  const char(&last)[3] = kGroups[n];
  text.Prepend(last[2]);
  if (n >= 10) text.Prepend(last[1]);
  if (n >= 100) text.Prepend(last[0]);
}

}  // namespace detail

// The number through a picture: right-aligned in the field, or "%" and all of
// it when it does not fit.
inline NumberText FormatPicture(sim::Single value, NumberPicture picture) {
  NumberText text;
  const auto width = static_cast<std::size_t>(picture.Width());
  // The usual case, every drawn number: below 1000, one group and no separator.
  if (value >= 0 && value < 1000 && width >= 3) {
    text.Prepend(detail::kPaddedGroups[static_cast<std::size_t>(value)]);
    text.WidenTo(width);
    return text;
  }
  detail::PrependDigits(text, detail::Magnitude(value), picture.Separators());
  if (value < 0) text.Prepend('-');
  if (text.Length() > width) {
    text.Prepend('%');
  } else {
    text.WidenTo(width);
  }
  return text;
}

// The plain format: a sign position ("-" or a blank), the digits, a blank.
inline NumberText FormatPlain(sim::Single value) {
  NumberText text;
  text.Prepend(' ');
  detail::PrependDigits(text, detail::Magnitude(value), false);
  text.Prepend(value < 0 ? '-' : ' ');
  return text;
}

}  // namespace talmorven::screen
