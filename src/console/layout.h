// Where the emulated screen lands on the terminal, how its cursor shows and
// which character each PC character code is drawn as.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace talmorven::console {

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

// The curs_set value for a cursor: 0 hidden, 1 an underline, 2 a tall block.
int CursorVisibility(bool visible, platform::CursorShape shape);

// The character a PC character code shows as: code page 437 where the
// terminal speaks Unicode, plain ASCII (and '?' for the rest) where not.
wchar_t Glyph(std::uint8_t character, bool unicode);

}  // namespace talmorven::console
