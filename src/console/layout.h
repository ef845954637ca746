// Where the emulated screen lands on the terminal, how its cursor shows and
// which character each PC character code is drawn as.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace talmorven::console {

// The terminal's size in cells.
struct Size {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The largest terminal laid out, 1024 columns by 512 rows: a larger one (or
// a size set by mistake) would only make each repaint longer. The screen is
// then centred in this much of the terminal.
inline constexpr Size kLargestSize{512, 1024};

// The size laid out on a terminal of `size`: each figure at most the largest's.
Size LimitSize(Size size);

// The size to lay out, within the largest: each figure the terminal's where it
// reports one (above 0), else the environment's (`lines` and `columns` as
// LINES and COLUMNS give them) where that is a number above 0, else the
// classic 24 x 80.
Size ChooseSize(Size reported, const char* lines, const char* columns);

// The part of the terminal the screen occupies: its top-left corner and how
// many of its rows and columns fit.
struct Viewport {
  int top = 0;
  int left = 0;
  int rows = 0;
  int columns = 0;
  bool Contains(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// Centres the screen where the terminal is large enough, else keeps its top-left part.
Viewport PlaceScreen(int terminalRows, int terminalColumns, int screenColumns);

// How the terminal shows the cursor: the PC's shape as one of the three a
// terminal type can show (civis, cnorm, cvvis).
enum class CursorLook : std::uint8_t { kHidden, kUnderline, kBlock };

CursorLook CursorLookOf(bool visible, platform::CursorShape shape);

// The character a PC character code shows as: code page 437 where the
// terminal speaks Unicode, plain ASCII (and '?' for the rest) where not.
wchar_t Glyph(std::uint8_t character, bool unicode);

}  // namespace talmorven::console
