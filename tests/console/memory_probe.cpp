// Takes the terminal and checks its memory rules from inside, by its exit
// status: 0 when they hold. A steady run of one-cell changes allocates
// nothing (2 if it does); a frame that cannot get memory is taken out of the
// queue whole (3 if bytes of it stay), and the borne number are lost in a
// row before the next one throws (4 if another). The terminal is then given
// back as the probe ends.
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "console/failed_frames.h"
#include "console/terminal.h"
#include "platform/video.h"

// Kept with the replacement operator new (refusing_new.cpp), which no
// compiler may inline into a delete here and take its free for a mismatch.
extern std::atomic<bool> refusing;
extern std::atomic<long> allocations;

int main() {
  using talmorven::console::OutputQueue;
  using talmorven::platform::Cell;
  using talmorven::platform::kMaxColumns;
  const auto flush = [](talmorven::console::Terminal& terminal) {
    while (terminal.WritePending() == OutputQueue::Drain::kBlocked) usleep(1000);
  };
  const auto frame = std::make_unique<talmorven::platform::Frame>();
  frame->mode = 1;
  frame->border = 6;
  frame->cells.fill(Cell{' ', 0x66});
  talmorven::console::Terminal terminal;
  terminal.Draw(*frame);
  flush(terminal);
  const long before = allocations.load();
  for (int step = 0; step < 20; ++step) {
    frame->cells[5 * kMaxColumns + 3] = {static_cast<std::uint8_t>('A' + step), 0x60};
    terminal.Draw(*frame);
    flush(terminal);
  }
  if (allocations.load() != before) return 2;
  // Cells that each change colour from their neighbour, on a terminal this
  // large, need more than the queue holds: each frame wants memory.
  frame->mode = talmorven::platform::kColourTextMode;
  for (int row = 0; row < talmorven::platform::kRows; ++row) {
    for (int column = 0; column < kMaxColumns; ++column) {
      const bool odd = (row + column) % 2 != 0;
      frame->cells[static_cast<std::size_t>(row * kMaxColumns + column)] = {'#', odd ? std::uint8_t{0x1E} : std::uint8_t{0x4F}};
    }
  }
  winsize large{200, 500, 0, 0};
  ioctl(STDOUT_FILENO, TIOCSWINSZ, &large);
  terminal.Resize();
  refusing.store(true);
  int lost = 0;
  try {
    for (; lost <= talmorven::console::FailedFrames::kBorne; ++lost) {
      terminal.Draw(*frame);
      if (!terminal.Output().Empty()) {
        refusing.store(false);
        return 3;
      }
    }
    terminal.Draw(*frame);
  } catch (const std::bad_alloc&) {
    refusing.store(false);
    return lost == talmorven::console::FailedFrames::kBorne ? 0 : 4;
  }
  refusing.store(false);
  return 4;
}
