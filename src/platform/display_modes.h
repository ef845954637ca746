// The display modes of the emulated PC's colour text display, in one table
// that the display, the text screen and the program's start and end read.
#pragma once

#include <array>
#include <cstdint>

namespace talmorven::platform {

inline constexpr int kRows = 25;
inline constexpr int kNarrowColumns = 40;
inline constexpr int kWideColumns = 80;
inline constexpr int kMaxColumns = kWideColumns;

// The cursor's shape as the first and last scan line of the cell it covers.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// What a display mode is, and what a run makes of it.
struct DisplayMode {
  std::uint8_t columns;  // text columns (graphics modes: those of their text form)
  std::uint8_t rows;
  bool colour;
  bool text;
  CursorShape cursor;          // the shape a switch to the mode shows
  std::uint8_t startupMode;    // the text mode a run launched in this mode uses
  std::uint8_t narrow, wide;   // the text modes of its kind with 40 and 80 columns
};

inline constexpr int kModeCount = 8;
inline constexpr std::uint8_t kColourTextMode = 3;  // the usual one, 80 x 25
inline constexpr std::uint8_t kPlainTextMode = 2;   // 80 x 25 without colour

inline constexpr std::array<DisplayMode, kModeCount> kDisplayModes{{
    // columns, rows, colour, text, cursor, startup mode, 40 and 80 columns
    {40, kRows, false, true, {6, 7}, 0, 0, 2},    // 0: 40 x 25 text without colour
    {40, kRows, true, true, {6, 7}, 1, 1, 3},     // 1: 40 x 25 colour text
    {80, kRows, false, true, {6, 7}, 2, 0, 2},    // 2: 80 x 25 text without colour
    {80, kRows, true, true, {6, 7}, 3, 1, 3},     // 3: 80 x 25 colour text
    {40, kRows, true, false, {6, 7}, 0, 0, 2},    // 4: 320 x 200 graphics, four colours
    {40, kRows, false, false, {6, 7}, 0, 0, 2},   // 5: 320 x 200 graphics without colour
    {80, kRows, false, false, {6, 7}, 2, 0, 2},   // 6: 640 x 200 graphics, two colours
    {80, kRows, false, true, {11, 12}, 7, 7, 7},  // 7: 80 x 25 monochrome text, one width only
}};

// A mode number as the display takes it: one outside the table is the usual colour text mode.
constexpr std::uint8_t ValidMode(std::uint8_t mode) { return mode < kModeCount ? mode : kColourTextMode; }

// The table's entry for a mode number, outside ones included.
constexpr const DisplayMode& ModeOf(std::uint8_t mode) { return kDisplayModes[ValidMode(mode)]; }

}  // namespace talmorven::platform
