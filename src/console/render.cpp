#include "console/render.h"

#include <algorithm>

namespace talmorven::console {

namespace {

// The notice's text and look: the size needed and the two ways out, in the exit bar's colours.
constexpr std::string_view kNoticeText = "needs 40 x 24 -- F1 or Esc 1 ends";
constexpr std::uint8_t kNoticeAttribute = 0x30;  // black on cyan
static_assert(kNeededSize.columns == 40 && kNeededSize.rows == 24, "the notice's text names the size");

// Whether the terminal is too small for the screen, yet has a row for the notice.
bool TooSmall(const Size& terminal) {
  return terminal.rows > 0 && terminal.columns > 0 &&
         (terminal.rows < kNeededSize.rows || terminal.columns < kNeededSize.columns);
}

// The part of the screen shown: where it is placed, above the notice's row if there is one.
Viewport ShownPart(const Size& terminal, int screenColumns) {
  Viewport viewport = PlaceScreen(terminal.rows, terminal.columns, screenColumns);
  if (TooSmall(terminal)) viewport.rows = std::min(viewport.rows, terminal.rows - 1 - viewport.top);
  return viewport;
}

// The notice on the terminal's last row, cut to its width.
NoticePlan Notice(const Size& terminal, Palette palette) {
  const auto width = static_cast<std::size_t>(terminal.columns);
  return NoticePlan{true, terminal.rows - 1, terminal.columns, kNoticeText.substr(0, width),
                    StyleFor(palette, kNoticeAttribute)};
}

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
      const platform::Cell cell = next.At({row, column});
      if (!all && cell == last.cells[static_cast<std::size_t>(row * platform::kMaxColumns + column)]) continue;
      out.Add(CellChange{viewport.top + row, viewport.left + column, Glyph(cell.character, unicode),
                         StyleFor(palette, cell)});
    }
  }
}

// Where and how the cursor shows: hidden unless it lies in the shown part of the screen.
CursorPlan PlanCursor(const platform::Frame& next, const Viewport& viewport, std::optional<CursorLook> last) {
  CursorPlan cursor;
  if (viewport.Contains(next.cursor.row, next.cursor.column)) {
    cursor.look = CursorLookOf(next.cursorVisible, next.cursorShape);
  }
  if (cursor.look != CursorLook::kHidden) {
    cursor.row = viewport.top + next.cursor.row;
    cursor.column = viewport.left + next.cursor.column;
  }
  cursor.setLook = cursor.look != last;
  return cursor;
}

}  // namespace

// Same length and the same changes (std::equal of two ranges: libc++ 14 has no std::ranges::equal).
bool operator==(const CellChanges& a, const CellChanges& b) {
  const std::span<const CellChange> x = a.Items();
  const std::span<const CellChange> y = b.Items();
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

Planned Plan(const platform::Frame& next, const Size& terminal, Palette palette, bool unicode, const Drawn& last) {
  Planned out;
  RenderPlan& plan = out.plan;
  plan.viewport = ShownPart(terminal, next.Columns());
  const bool all = RepaintAll(last, terminal, palette, unicode, plan.viewport);
  PlanCells(next, last, all, plan.viewport, palette, unicode, plan.cells);
  if (all || next.border != last.border) plan.surround = {true, BorderPair(palette, next.border)};
  if (plan.surround.repaint && TooSmall(terminal)) plan.notice = Notice(terminal, palette);
  plan.cursor = PlanCursor(next, plan.viewport, last.cursorLook);
  out.drawn = Drawn{true, terminal, palette, unicode, plan.viewport, next.border, plan.cursor.look, next.cells};
  return out;
}

}  // namespace talmorven::console
