// The console: the real terminal behind the emulated PC. One thread of its
// own owns ncurses and everything terminal; the program thread only writes
// video memory and reads the keyboard queue, and never waits on the terminal.
#pragma once

#include <future>
#include <thread>

#include "console/terminal_error.h"
#include "console/wake_fd.h"
#include "platform/machine.h"

namespace talmorven::console {

class Console {
 public:
  // Starts the console thread, which takes the terminal and the held signals
  // (HeldSignals, made before any thread starts), and sets the display mode
  // found at launch: 3 in colour, 2 without. Throws TerminalError if the
  // terminal cannot be used.
  explicit Console(platform::Machine& machine);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Gives the terminal back and ends the console thread; later calls do nothing.
  void Stop();

 private:
  // The console thread: takes the terminal, reports whether it has colour, serves it.
  void Run(std::promise<bool>& ready);

  platform::Machine& machine_;
  WakeFd wake_;
  std::thread thread_;
};

}  // namespace talmorven::console
