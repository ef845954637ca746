/*
 * Moves the cursor to a tab column by printing blanks over the cells in between.
 */
#include "screen/printer.h"

namespace talmorven::screen {

void Printer::PrintTab(std::int16_t column) {
  // Columns wrap at the width: at 40 columns, 41 becomes 1.
  const int target = (column < 1 ? 0 : (column - 1) % screen_.Width()) + 1;
  if (screen_.Cursor().column > target) screen_.AdvanceLine();
  while (screen_.Cursor().column < target) PutAll(" ");
  screen_.SyncCursor();
}

}  // namespace talmorven::screen
