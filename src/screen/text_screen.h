// The one text display of a run: 25 rows of 40 or 80 columns over the video
// adapter, with the colour numbers, the text attribute, the cursor and the
// function-key line flag kept here.
//
// Positions count from 1 (screen/position.h). The cursor is kept here and
// handed to the adapter once at the end of each operation that moves it: the
// adapter takes its frames at cursor moves, so a frame never shows half a
// text or number.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/process.h"
#include "platform/video.h"
#include "screen/position.h"

namespace talmorven::screen {

inline constexpr int kRows = platform::kRows;
inline constexpr int kTextWindowRows = 24;  // rows 1 to 24 scroll; row 25 never does
inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";

// Screen writes a layer above keeps as values (the simulator's deferred
// fields); the text screen has them written out before anyone looks
// (the program's end, WritePending).
class PendingWrites {
 public:
  virtual void WriteOut() = 0;

 protected:
  ~PendingWrites() = default;
};

// The colour numbers in force and the attribute they make.
struct ColourState {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint8_t border = 0;
  std::uint8_t attribute = platform::kDefaultAttribute;
  friend bool operator==(const ColourState&, const ColourState&) = default;
};

class TextScreen {
 public:
  // Takes the width from the display; colours 7 on 0, border 0, cursor 1,1. Writes nothing.
  TextScreen(platform::VideoAdapter& video, platform::Process& process);

  // Switches to 40 or 80 columns; the same width again changes nothing.
  void SetWidth(std::uint16_t columns);
  // Sets the colour numbers, the text attribute and the border; omitted ones stay.
  void SetColours(std::uint16_t foreground);
  void SetColours(std::uint16_t foreground, std::uint16_t background);
  void SetColours(std::uint16_t foreground, std::uint16_t background, std::uint16_t border);
  // Switches the function-key line off. It is never on in this program, so
  // there is nothing to blank and row 25 stays an ordinary row.
  void HideKeyLine() {}
  // Blanks all 25 rows in the text attribute and puts the cursor at 1,1.
  void ClearScreen();
  // Moves the cursor; a row or column outside the screen ends the run with
  // "Illegal function call".
  void MoveCursor(std::uint16_t row, std::uint16_t column);

  // Stores a character with the text attribute; the cursor stays.
  void WriteCell(Position at, char character) {
    video_.WriteCell(at.Cell(), {static_cast<std::uint8_t>(character), colours_.attribute});
  }
  // Stores a run of characters from a cell on, all on that row; the cursor stays.
  void WriteCells(Position from, std::string_view text) { video_.WriteRow(from.Cell(), text, colours_.attribute); }
  // Moves rows 2 to 24 up by one and blanks row 24 in the text attribute.
  void ScrollTextWindow();

  // Places the cursor without checks and shows it there.
  void SetCursorPosition(Position at) {
    PlaceCursor(at);
    SyncCursor();
  }
  // Places the cursor without checks or showing it; printing shows it once per item.
  void PlaceCursor(Position at) { cursor_ = at; }
  // Hands the cursor to the display: the point where a whole step is done.
  void SyncCursor() { video_.SetCursorPosition(cursor_.Cell()); }
  // The cursor step of a line end: column 1 of the next row, scrolling at the bottom.
  void AdvanceLine() {
    cursor_.column = 1;
    if (cursor_.row < kTextWindowRows) {
      ++cursor_.row;
    } else {
      ScrollTextWindow();
      cursor_.row = kTextWindowRows;
    }
  }

  // Has the writes kept as values written out into video memory,
  // then hands the cursor to the display (where a frame the
  // console asked for is taken).
  void WritePending() {
    if (pending_ != nullptr) pending_->WriteOut();
    SyncCursor();
  }
  // Who puts writes off, if anyone: the simulator's screen while it lives.
  void SetPendingWrites(PendingWrites* pending) { pending_ = pending; }
  platform::VideoAdapter& Display() { return video_; }

  // Records the width of a display mode the caller has just switched to.
  void AdoptWidth(int columns) { width_ = columns; }
  // The start of a run: colours 7 on 0, border 0, every cell blank in 7, cursor at 1,1.
  void ClearForStart();

  Position Cursor() const { return cursor_; }
  int Width() const { return width_; }
  const ColourState& Colours() const { return colours_; }

  // The colour state of three colour numbers: the attribute of the foreground
  // (16 to 31 blinking) and the background (8 to 15 show 8 lower).
  static constexpr ColourState ColoursFor(std::uint8_t foreground, std::uint8_t background, std::uint8_t border) {
    const int blink = foreground > 15 ? 0x80 : 0;
    return {foreground, background, border, static_cast<std::uint8_t>(blink | (background % 8) << 4 | foreground % 16)};
  }

 private:
  void ApplyColours(std::uint16_t foreground, std::uint16_t background, std::uint16_t border);
  // Row 25, where the function-key line would stand: code 0 in the text attribute.
  void BlankKeyLine();
  [[noreturn]] void IllegalFunctionCall();

  platform::VideoAdapter& video_;
  platform::Process& process_;
  int width_;
  ColourState colours_;
  PendingWrites* pending_ = nullptr;
  Position cursor_;
};

}  // namespace talmorven::screen
