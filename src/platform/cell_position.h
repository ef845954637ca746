// Where a cell of video memory stands, counted from 0 as the adapter, its
// frames and the fronts count: row 0 to 24, column 0 to the mode's width less
// one. The text screen counts from 1 (screen/position.h); a type of each, so
// that the one cannot be passed for the other.
#pragma once

namespace talmorven::platform {

// Every row and column is an int, wherever it travels: no casts between widths.
struct CellPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

}  // namespace talmorven::platform
