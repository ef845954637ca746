#include "console/render.h"

#include <algorithm>

namespace talmorven::console {

namespace {

// Whether nothing on the terminal can be assumed and every cell must be written.
bool RepaintAll(const Drawn& last, const Size& terminal, Palette palette, bool unicode, const Viewport& viewport) {
  return !last.valid || last.terminal != terminal || last.palette != palette || last.unicode != unicode ||
         last.viewport != viewport;
}

// The shown cells that differ from what was drawn, or all of them.
void PlanCells(const platform::Frame& next, const Drawn& last, bool all, const Viewport& viewport, Palette palette,
               bool unicode, CellChanges& out) {
  for (int row = 0; row < viewport.rows; ++row) {
    for (int column = 0; column < viewport.columns; ++column) {
      const platform::Cell cell = next.At(row, column);
      if (!all && cell == last.cells[static_cast<std::size_t>(row * platform::kMaxColumns + column)]) continue;
      out.Add(CellChange{static_cast<std::int16_t>(viewport.top + row),
                         static_cast<std::int16_t>(viewport.left + column), Glyph(cell.character, unicode),
                         StyleFor(palette, cell.attribute)});
    }
  }
}

// Where and how the cursor shows: hidden unless it lies in the shown part of the screen.
CursorPlan PlanCursor(const platform::Frame& next, const Viewport& viewport, int lastVisibility) {
  CursorPlan cursor;
  if (viewport.Contains(next.cursorRow, next.cursorColumn)) {
    cursor.visibility = CursorVisibility(next.cursorVisible, next.cursorShape);
  }
  if (cursor.visibility != 0) {
    cursor.row = viewport.top + next.cursorRow;
    cursor.column = viewport.left + next.cursorColumn;
  }
  cursor.setVisibility = cursor.visibility != lastVisibility;
  return cursor;
}

}  // namespace

bool operator==(const CellChanges& a, const CellChanges& b) { return std::ranges::equal(a.Items(), b.Items()); }

Planned Plan(const platform::Frame& next, const Size& terminal, Palette palette, bool unicode, const Drawn& last) {
  Planned out;
  RenderPlan& plan = out.plan;
  plan.viewport = PlaceScreen(terminal.rows, terminal.columns, next.Columns());
  const bool all = RepaintAll(last, terminal, palette, unicode, plan.viewport);
  PlanCells(next, last, all, plan.viewport, palette, unicode, plan.cells);
  if (all || next.border != last.border) plan.surround = {true, BorderPair(palette, next.border)};
  plan.cursor = PlanCursor(next, plan.viewport, last.cursorVisibility);
  out.drawn = Drawn{true, terminal, palette, unicode, plan.viewport, next.border, plan.cursor.visibility, next.cells};
  return out;
}

}  // namespace talmorven::console
