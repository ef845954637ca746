// The ncurses session: the terminal taken over, drawn on, read from and given
// back. Lives on the console thread; nothing else may call into it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>

#include "console/failed_frames.h"
#include "console/keys.h"
#include "console/layout.h"
#include "console/output_queue.h"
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
  // Its bytes join the output queue; draw again only once it is empty.
  // Throws std::bad_alloc once frame after frame is lost for want of memory.
  void Draw(const platform::Frame& frame);
  // The descriptor the queued output goes to, and whether any waits for it.
  int OutputDescriptor() const { return out_; }
  const OutputQueue& Output() const { return queue_; }
  bool OutputPending() const { return !queue_.Empty(); }
  // Writes what the terminal takes of the queued output now, without waiting.
  OutputQueue::Drain Flush() { return queue_.WriteSome(out_); }
  // Reads what input is waiting, without waiting; returns how many items.
  std::size_t Read(std::span<Input> out);
  // Gives back a byte read from the input by other means, to be read before anything later.
  void Unread(unsigned char byte);
  // Picks up the terminal's new size; the next Draw repaints everything.
  void Resize();
  // Puts the saved modes back at once, then leaves the alternate screen with
  // attributes reset, keypad off and the cursor shown, as far as the terminal
  // takes it without waiting. Does nothing the second time.
  void GiveBack();
  // Takes the terminal again after GiveBack or a stop; the next Draw repaints everything.
  void Resume();

 private:
  // What the constructor does once ncurses has started, in the colour scheme
  // `colours`; throws TerminalError.
  void SetUp(Palette colours);
  // Ends ncurses and closes what the constructor opened.
  void TearDown();
  // Moves what ncurses wrote since the last call into the output queue;
  // out of memory, drops it, has the next frame repaint everything and returns false.
  bool Collect();
  // Starts colour in the scheme wanted, if the terminal allows it, and defines
  // every pair the scheme uses; throws TerminalError if a pair cannot be had.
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
  // A description of the terminal of our own, non-blocking, for the queue:
  // the one shared with the shell keeps its flags.
  int out_ = -1;
  // Where ncurses writes once started: memory, which never blocks, read
  // back into the queue. ncurses took the modes and size from the terminal
  // through this descriptor before it was pointed there.
  int cursesFd_ = -1;
  std::FILE* cursesOut_ = nullptr;
  int capture_ = -1;
  off_t collected_ = 0;  // how much of it is in the queue already
  FailedFrames failedFrames_;
  OutputQueue queue_;
  termios saved_{};
  termios program_{};  // the modes ncurses set up, taken again on a return
  std::string reset_;
  Palette palette_ = Palette::kNone;
  KeyDecoder decoder_{{}};
  bool unicode_ = false;
  bool givenBack_ = false;
  // What the terminal shows; the next frame is planned against it.
  Drawn drawn_{};
};


}  // namespace talmorven::console
