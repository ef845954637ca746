// Takes the terminal over, draws one frame and gives it back, so that a test
// can read the bytes a terminal type gets: a 40-column screen of brown, a
// yellow heading "H" at row 1, column 10, and black "N" beside it.
#include "console/terminal.h"
#include "platform/video.h"

int main() {
  talmorven::platform::Frame frame;
  frame.mode = 1;
  frame.border = 6;
  frame.cursorVisible = false;
  frame.cells.fill(talmorven::platform::Cell{' ', 0x66});  // brown on brown
  frame.cells[1 * talmorven::platform::kMaxColumns + 10] = {'H', 0x6E};  // yellow on brown
  frame.cells[1 * talmorven::platform::kMaxColumns + 12] = {'N', 0x60};  // black on brown
  talmorven::console::Terminal terminal;
  terminal.Draw(frame);
}
