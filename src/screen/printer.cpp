#include "screen/printer.h"

namespace talmorven::screen {

void Printer::PrintText(std::string_view text, Ending ending) {
  Fit(text.size());
  PutAll(text);
  Finish(ending);
}

void Printer::PrintNumber(sim::Single value, Ending ending) {
  if (picture_) {
    // Picture fields are never moved to the next row; they wrap like any text.
    PutAll(FormatPicture(value, *picture_).View());
  } else {
    const NumberText text = FormatPlain(value);
    Fit(text.Length());
    PutAll(text.View());
  }
  Finish(ending);
}

void Printer::PrintTab(std::int16_t column) {
  const int width = screen_.Width();
  const int target = (column < 1 ? 0 : (column - 1) % width) + 1;
  if (screen_.CursorColumn() > target) screen_.AdvanceLine();
  while (screen_.CursorColumn() < target) Put(' ');
  screen_.SyncCursor();
}

void Printer::PutAll(std::string_view text) {
  for (const char c : text) Put(c);
}

// An item longer than the rest of the row starts on the next one, unless it starts a row.
void Printer::Fit(std::size_t length) {
  const int column = screen_.CursorColumn();
  const auto room = static_cast<std::size_t>(screen_.Width() - column + 1);
  if (length > room && column != 1) screen_.AdvanceLine();
}

void Printer::Finish(Ending ending) {
  if (ending == Ending::EndOfLine) screen_.AdvanceLine();
  screen_.SyncCursor();
}

}  // namespace talmorven::screen
