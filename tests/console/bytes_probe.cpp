// Takes the terminal and goes through the steps whose bytes a test reads:
// the first frame, a one-cell change, a resize, the give-back. After each it
// writes every byte and says "step" on standard error; it waits for a byte
// on standard input before the next.
#include <unistd.h>

#include "console/terminal.h"
#include "platform/video.h"

namespace {

using talmorven::console::OutputQueue;
using talmorven::console::Terminal;
using talmorven::platform::Cell;
using talmorven::platform::Frame;
using talmorven::platform::kMaxColumns;

void Finish(Terminal& terminal) {
  while (terminal.WritePending() == OutputQueue::Drain::kBlocked) usleep(1000);
  [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, "step\n", 5);
}

void AwaitNext() {
  char byte = 0;
  [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &byte, 1);
}

}  // namespace

int main() {
  Frame frame;
  frame.mode = 1;
  frame.border = 6;
  frame.cursorVisible = false;
  frame.cells.fill(Cell{' ', 0x66});  // brown on brown
  frame.cells[1 * kMaxColumns + 10] = {'H', 0x6E};  // yellow on brown
  Terminal terminal;
  terminal.Draw(frame);
  Finish(terminal);
  AwaitNext();
  frame.cells[5 * kMaxColumns + 3] = {'Q', 0x60};  // black on brown
  terminal.Draw(frame);
  Finish(terminal);
  AwaitNext();
  terminal.Resize();
  terminal.Draw(frame);
  Finish(terminal);
  AwaitNext();
  terminal.GiveBack();
  Finish(terminal);
}
