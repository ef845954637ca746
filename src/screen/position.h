// A place on the text screen, counted from 1 as the program's statements
// count: row 1 to 25, column 1 to the width. Video memory counts from 0
// (platform::CellPosition); Cell() is the one place where the one becomes
// the other.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/cell_position.h"
#include "platform/display_modes.h"

namespace talmorven::screen {

struct Position {
  int row = 1;
  int column = 1;

  constexpr platform::CellPosition Cell() const { return {row - 1, column - 1}; }
  friend bool operator==(const Position&, const Position&) = default;
};

// A statement's row and column as they arrive, as a position; none outside
// the 25 rows or the `width` columns, which the caller refuses.
constexpr std::optional<Position> CheckedPosition(std::uint16_t row, std::uint16_t column, int width) {
  if (row < 1 || row > platform::kRows || column < 1 || column > width) return std::nullopt;
  return Position{row, column};
}

}  // namespace talmorven::screen
