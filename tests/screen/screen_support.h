// Helpers for the screen tests: a text screen over its own display, and
// reading the display back as text and attributes, 1-based like the screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/process.h"
#include "platform/video.h"
#include "screen/printer.h"
#include "screen/text_screen.h"

namespace talmorven::screen::test {

// A text screen and printer over a display started in `mode`.
struct ScreenRig {
  explicit ScreenRig(std::uint8_t mode = 1) : video(mode) {}
  platform::VideoAdapter video;
  platform::Process process;
  TextScreen screen{video, process};
  Printer printer{screen};
};

// `length` characters of a row from `column` on; code 0 reads as '\0'.
inline std::string Text(const platform::Frame& frame, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(frame.At({row - 1, c - 1}).character);
  return text;
}

inline std::string RowText(const platform::Frame& frame, int row) { return Text(frame, row, 1, frame.Columns()); }

// The attributes of a row as two hex digits per cell.
inline std::string RowAttributes(const platform::Frame& frame, int row) {
  std::string text;
  char hex[3];
  for (int c = 0; c < frame.Columns(); ++c) {
    std::snprintf(hex, sizeof hex, "%02X", frame.At({row - 1, c}).attribute);
    text += hex;
  }
  return text;
}

// Fills every cell of rows first..last with a character and attribute, straight on the display.
inline void Fill(platform::VideoAdapter& video, int first, int last, char character, std::uint8_t attribute) {
  for (int row = first; row <= last; ++row)
    for (int column = 1; column <= platform::kMaxColumns; ++column)
      video.WriteCell({row - 1, column - 1}, {static_cast<std::uint8_t>(character), attribute});
}

}  // namespace talmorven::screen::test
