#include "screen/number_picture.h"

#include <limits>

namespace talmorven::screen {

namespace {

// The whole number a value prints as: fractions drop, and magnitudes beyond
// 32 bits (which no print of this program reaches) show as the largest.
std::uint32_t Magnitude(sim::Single value) {
  constexpr sim::Single kLimit = 4294967296.0f;
  const sim::Single magnitude = value < 0 ? -value : value;
  return magnitude < kLimit ? static_cast<std::uint32_t>(magnitude) : std::numeric_limits<std::uint32_t>::max();
}

// Puts the decimal digits of n in front of the text, with a "," between groups of three when asked.
void PrependDigits(NumberText& text, std::uint32_t n, bool grouped) {
  int untilSeparator = 3;
  for (;;) {
    text.Prepend(static_cast<char>('0' + n % 10));
    n /= 10;
    if (n == 0) return;
    if (grouped && --untilSeparator == 0) {
      text.Prepend(',');
      untilSeparator = 3;
    }
  }
}

}  // namespace

NumberText FormatPicture(sim::Single value, NumberPicture picture) {
  NumberText text;
  PrependDigits(text, Magnitude(value), picture.Separators());
  if (value < 0) text.Prepend('-');
  const auto width = static_cast<std::size_t>(picture.Width());
  if (text.Length() > width) {
    text.Prepend('%');
    return text;
  }
  while (text.Length() < width) text.Prepend(' ');
  return text;
}

NumberText FormatPlain(sim::Single value) {
  NumberText text;
  text.Prepend(' ');
  PrependDigits(text, Magnitude(value), false);
  text.Prepend(value < 0 ? '-' : ' ');
  return text;
}

}  // namespace talmorven::screen
