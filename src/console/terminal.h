// The ncurses session: the terminal taken over, drawn on, read from and given
// back. Lives on the console thread; nothing else may call into it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <span>
#include <string>

#include "console/keys.h"
#include "console/layout.h"
#include "console/palette.h"
#include "console/render.h"
#include "console/terminal_error.h"
#include "platform/video.h"

struct screen;

namespace talmorven::console {

class Terminal {
 public:
  // Saves the terminal's modes and starts ncurses on the alternate screen, in
  // raw mode with keypad on; throws TerminalError if it cannot.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool Colour() const { return palette_ != Palette::kNone; }
  KeyDecoder& Decoder() { return decoder_; }

  // Shows a frame: the screen in its place, the border around it, the cursor.
  void Draw(const platform::Frame& frame);
  // Reads what input is waiting, without waiting; returns how many items.
  std::size_t Read(std::span<Input> out);
  // Gives back a byte read from the input by other means, to be read before anything later.
  void Unread(unsigned char byte);
  // Picks up the terminal's new size; the next Draw repaints everything.
  void Resize();
  // Leaves the alternate screen with attributes reset, keypad off, the cursor
  // shown and the saved modes back. Does nothing the second time.
  void GiveBack();
  // Takes the terminal again after GiveBack or a stop; the next Draw repaints everything.
  void Resume();

 private:
  // Starts colour in the scheme wanted, if the terminal allows it, and
  // defines every pair the scheme uses.
  void SetUpColours(Palette wanted);
  // Teaches ncurses the missing F1 forms; returns the decoder for this terminal.
  KeyDecoder TeachKeys();
  // Fills the cells around the screen with a colour pair.
  void PaintSurround(const Viewport& viewport, int pair);
  // Writes one cell of a plan.
  void PutCell(const CellChange& change);
  // Writes the notice across its row.
  void PutNotice(const NoticePlan& notice);
  // Moves the cursor to its place, and shows it in its shape or hides it.
  void PlaceCursor(const CursorPlan& cursor);

  ::screen* screen_ = nullptr;
  termios saved_{};
  std::string reset_;
  Palette palette_ = Palette::kNone;
  KeyDecoder decoder_{{}};
  bool unicode_ = false;
  bool givenBack_ = false;
  // What the terminal shows; the next frame is planned against it.
  Drawn drawn_{};
};


}  // namespace talmorven::console
