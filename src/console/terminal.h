// The terminal taken over, drawn on, read from and given back: its modes,
// its size, the screen's bytes on their way out. Lives on the console
// thread; nothing else may call into it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>

#include "console/failed_frames.h"
#include "console/frame_writer.h"
#include "console/input_decoder.h"
#include "console/layout.h"
#include "console/output_queue.h"
#include "console/palette.h"
#include "console/render.h"
#include "console/terminal_error.h"
#include "console/type_strings.h"
#include "platform/video.h"

namespace talmorven::console {

class Terminal {
 public:
  // Saves the terminal's modes, reads its type's strings and takes it: the
  // alternate screen, keypad on, raw modes. Throws TerminalError if it
  // cannot, std::bad_alloc without memory; the terminal is then as it was.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool Colour() const { return strings_.palette != Palette::kNone; }
  // Makes the terminal's bytes keys, as its type's entry names them.
  InputDecoder& Decoder() { return *decoder_; }
  const InputDecoder& Decoder() const { return *decoder_; }

  // Shows a frame: the screen in its place, the border around it, the cursor.
  // Its bytes join the output queue; draw again only once it is empty.
  // Throws std::bad_alloc once frame after frame is lost for want of memory.
  void Draw(const platform::Frame& frame);
  // The descriptor the queued output goes to, and whether any waits for it.
  static int OutputDescriptor();
  const OutputQueue& Output() const { return queue_; }
  bool OutputPending() const { return !queue_.Empty(); }
  // Writes what the terminal takes of the queued output now, without waiting.
  OutputQueue::Drain WritePending() { return queue_.WriteSome(OutputDescriptor()); }
  // Picks up the terminal's new size; the next Draw repaints everything.
  void Resize();
  // Puts the saved modes back at once, then leaves the alternate screen with
  // attributes reset, keypad off and the cursor shown, as far as the terminal
  // takes it without waiting. Does nothing the second time.
  void GiveBack();
  // Takes the terminal again after GiveBack or a stop; the next Draw repaints everything.
  void Retake();

 private:
  // Everything between the modes read and the modes set; throws.
  void SetUp();

  termios saved_{};
  termios program_{};
  TypeStrings strings_;
  std::string reset_;  // the give-back bytes, also the crash handlers'
  std::string take_;   // the bytes that take the terminal: smcup, smkx
  bool unicode_ = false;
  std::optional<InputDecoder> decoder_;
  OutputQueue queue_;
  FrameWriter writer_{strings_};
  Size size_{};
  bool clear_ = true;     // the next frame starts from a cleared screen
  FailedFrames failedFrames_;
  bool givenBack_ = true;
  // What the terminal shows; the next frame is planned against it.
  Drawn drawn_{};
};

}  // namespace talmorven::console
