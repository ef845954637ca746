// Printing on the text screen: print statements of text, number and tab
// items at the cursor, in the text attribute, with wrap at the right edge and
// scrolling at the bottom of the text window.
//
// The cursor goes to the display once per item, not per character, so that
// the display's frames only ever show whole items.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/number_picture.h"
#include "screen/text_screen.h"
#include "sim/single.h"

namespace talmorven::screen {

// What follows an item: the cursor stays right after it, or the line ends.
enum class Ending { StayOnLine, EndOfLine };

class Printer {
 public:
  explicit Printer(TextScreen& screen) : screen_(screen) {}

  // Writes a character at the cursor and advances it, wrapping after the last column.
  void PutCharacter(char character) {
    Put(character);
    screen_.SyncCursor();
  }
  // Cursor to column 1 of the next row; on rows 24 and 25 the text window scrolls.
  void LineEnd() {
    screen_.AdvanceLine();
    screen_.SyncCursor();
  }
  // Starts a statement whose numbers use the plain format.
  void BeginPrint() { picture_.reset(); }
  // Starts a statement whose numbers use this picture.
  void BeginPicturePrint(NumberPicture picture) { picture_ = picture; }
  // Prints a text, on the next row if it does not fit the rest of this one.
  void PrintText(std::string_view text, Ending ending);
  // Prints a number through the statement's picture, or in the plain format.
  void PrintNumber(sim::Single value, Ending ending);
  // Prints blanks up to a column of this row, or of the next one if the cursor is past it.
  void PrintTab(std::int16_t column);

 private:
  void Put(char character) {
    const int column = screen_.CursorColumn();
    screen_.WriteCell(screen_.CursorRow(), column, character);
    if (column < screen_.Width()) {
      screen_.PlaceCursor(screen_.CursorRow(), column + 1);
    } else {
      screen_.AdvanceLine();
    }
  }
  void PutAll(std::string_view text);
  void Fit(std::size_t length);
  void Finish(Ending ending);

  TextScreen& screen_;
  std::optional<NumberPicture> picture_;
};

}  // namespace talmorven::screen
