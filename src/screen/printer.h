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
  void PrintText(std::string_view text, Ending ending) {
    Fit(text.size());
    PutAll(text);
    Finish(ending);
  }

  // Prints a number through the statement's picture, or in the plain format.
  void PrintNumber(sim::Single value, Ending ending) {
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

  // Prints blanks up to a column of this row, or of the next one if the cursor is past it.
  void PrintTab(std::int16_t column);

 private:
  // Puts the characters one row's part at a time: the same cells and cursor
  // as putting them one by one, with one row write per part.
  void PutAll(std::string_view text) {
    for (;;) {
      const Position at = screen_.Cursor();
      const auto room = static_cast<std::size_t>(screen_.Width() - at.column + 1);
      if (text.size() < room) {
        screen_.WriteCells(at, text);
        screen_.PlaceCursor({at.row, at.column + static_cast<int>(text.size())});
        return;
      }
      screen_.WriteCells(at, text.substr(0, room));
      text.remove_prefix(room);
      screen_.AdvanceLine();  // the last column was written: the wrap comes at once
      if (text.empty()) return;
    }
  }

  // An item longer than the rest of the row starts on the next one, unless it starts a row.
  void Fit(std::size_t length) {
    const int column = screen_.Cursor().column;
    const auto room = static_cast<std::size_t>(screen_.Width() - column + 1);
    if (length > room && column != 1) screen_.AdvanceLine();
  }

  void Finish(Ending ending) {
    if (ending == Ending::EndOfLine) screen_.AdvanceLine();
    screen_.SyncCursor();
  }

  TextScreen& screen_;
  std::optional<NumberPicture> picture_;
};

}  // namespace talmorven::screen
