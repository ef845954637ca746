// The values the screen of one drawing is printed from, however they were
// found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/interfaces.h"

namespace talmorven::app {

// A winning drawing as the winning row shows it.
struct WinningDrawing {
  sim::Single hits = 0;
  sim::Combination sorted{};
  friend bool operator==(const WinningDrawing&, const WinningDrawing&) = default;
};

// What the screen shows once drawing `drawing` is complete.
struct DrawingValues {
  std::uint64_t drawing = 0;   // the drawing asked for, counted in 64 bits
  sim::Single count = 0;       // the count as the screen shows it: it stops at 16,777,216
  sim::Combination player{};   // the player's combination
  sim::Combination drawn{};    // the latest drawing, in the order drawn
  sim::Tallies tallies{};      // drawings with 3, 4, 5 and 6 hits
  std::optional<WinningDrawing> lastWinning;  // none before the first win
  friend bool operator==(const DrawingValues&, const DrawingValues&) = default;
};

// The values as one line of JSON, ended by a newline. Every value is a JSON
// number; the screen's values are whole numbers and are written as such.
std::string JsonLine(const DrawingValues& values);

}  // namespace talmorven::app
