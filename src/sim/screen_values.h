// The values the screen after one drawing is printed from, however they were
// found: worked out from the cycle of the drawings, noted from a run, shown
// by the screen or written by --json.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/interfaces.h"

namespace talmorven::sim {

// A winning drawing as the winning row shows it.
struct WinningDrawing {
  std::uint64_t drawing = 0;  // which one it was, counted in 64 bits
  Single hits = 0;
  Combination sorted{};
  friend bool operator==(const WinningDrawing&, const WinningDrawing&) = default;
};

// What the screen shows once drawing `drawing` is complete.
struct ScreenValues {
  std::uint64_t drawing = 0;  // the drawing shown, counted in 64 bits: past the end, the last
  Single count = 0;           // the count as the screen shows it: it stops at 16,777,216
  Combination selected{};     // the player's combination
  Combination drawn{};        // the latest drawing, in the order drawn
  Tallies tallies{};          // drawings with 3, 4, 5 and 6 hits, as shown
  std::optional<WinningDrawing> lastWinning;  // none before the first win
  bool theEnd = false;                        // six hits: "THE END" below, in the final wait
  friend bool operator==(const ScreenValues&, const ScreenValues&) = default;
};

}  // namespace talmorven::sim
