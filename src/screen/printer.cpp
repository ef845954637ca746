/*
 * Tabs by writing blanks over the cells passed.
 */
#include "screen/printer.h"

namespace talmorven::screen {

void Printer::PrintTab(std::int16_t column) {
  // At width 40, column 45 wraps to 5; anything below 1 becomes 1.
  const int target = (column < 1 ? 0 : (column - 1) % screen_.Width()) + 1;
  if (screen_.CursorColumn() > target) screen_.AdvanceLine();
  while (screen_.CursorColumn() < target) PutAll(" ");
  screen_.SyncCursor();
}

}  // namespace talmorven::screen
