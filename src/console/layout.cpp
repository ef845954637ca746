#include "console/layout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/key_map.h"

namespace talmorven::console {

namespace {

// Code page 437's pictures for codes 1 to 31.
constexpr std::array<char16_t, 32> kLowGlyphs{
    u' ',     u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

// Code page 437's picture for code 127; the codes above are platform's table.
constexpr wchar_t kHouse = L'\u2302';

// The size assumed where neither the terminal nor the environment gives one.
constexpr Size kClassicSize{24, 80};

// A figure of the size as the environment gives it: a whole number above 0, or none.
std::optional<int> EnvironmentFigure(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  long long figure = 0;
  const auto [stop, error] = std::from_chars(text, end, figure);
  if (error == std::errc::result_out_of_range && stop == end && *text != '-') return INT_MAX;
  if (error != std::errc{} || stop != end || figure <= 0) return std::nullopt;
  return static_cast<int>(std::min<long long>(figure, INT_MAX));
}

// One figure of the size: the terminal's, else the environment's, else the classic one.
int Figure(int reported, const char* environment, int classic) {
  if (reported > 0) return reported;
  return EnvironmentFigure(environment).value_or(classic);
}

constexpr int kTallCursor = 3;  // scan lines from which a shape counts as a block

// Centres `size` cells on a terminal line of `room` cells: the offset, and
// how many show (all of them, or the first `room` where they do not fit).
void Centre(int room, int size, int& offset, int& shown) {
  offset = room >= size ? (room - size) / 2 : 0;
  shown = std::clamp(room, 0, size);
}

}  // namespace

Size LimitSize(Size size) {
  return Size{std::min(size.rows, kLargestSize.rows), std::min(size.columns, kLargestSize.columns)};
}

Size ChooseSize(Size reported, const char* lines, const char* columns) {
  return LimitSize(Size{Figure(reported.rows, lines, kClassicSize.rows),
                        Figure(reported.columns, columns, kClassicSize.columns)});
}

Viewport PlaceScreen(int terminalRows, int terminalColumns, int screenColumns) {
  Viewport viewport;
  Centre(terminalRows, platform::kRows, viewport.top, viewport.rows);
  Centre(terminalColumns, screenColumns, viewport.left, viewport.columns);
  return viewport;
}

CursorLook CursorLookOf(bool visible, platform::CursorShape shape) {
  if (!visible) return CursorLook::kHidden;
  return shape.end >= shape.start && shape.end - shape.start + 1 >= kTallCursor ? CursorLook::kBlock
                                                                                 : CursorLook::kUnderline;
}

wchar_t Glyph(std::uint8_t character, bool unicode) {
  if (character >= ' ' && character < 127) return static_cast<wchar_t>(character);
  if (character == 0) return L' ';
  if (!unicode) return L'?';
  if (character < ' ') return static_cast<wchar_t>(kLowGlyphs[character]);
  if (character == 127) return kHouse;
  return static_cast<wchar_t>(platform::kCodePage437Upper[character - 128]);
}

}  // namespace talmorven::console
