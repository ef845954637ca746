// The console: the real terminal behind the emulated PC. One thread of its
// own owns the terminal and everything about it; the program thread only writes
// video memory and reads the keyboard queue, and never waits on the terminal.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <future>

#include "console/held_signals.h"
#include "console/terminal_error.h"
#include "console/wake_fd.h"
#include "platform/machine.h"

namespace talmorven::console {

class Console {
 public:
  // The console thread's stack, set rather than taken from the stack limit,
  // which may be smaller than the terminfo read of the set-up needs (more
  // than 100 KiB); this leaves room for the sanitizers.
  static constexpr std::size_t kStackBytes = 1024 * 1024;

  // Starts the console thread, which takes the terminal and the held signals
  // (`held`, made before any thread starts, kept until the console is gone),
  // and sets the display mode found at launch: 3 in colour, 2 without.
  // Throws TerminalError if the terminal cannot be used or what it takes (a
  // descriptor, memory, a thread) cannot be had; the terminal is then as it
  // was, and the signals let go.
  Console(platform::Machine& machine, HeldSignals held);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Gives the terminal back and ends the console thread; later calls do nothing.
  void Stop();

 private:
  // The console thread: takes the terminal, reports whether it has colour, serves it.
  void Run();
  // Starts the console thread with its own stack size; throws TerminalError if it cannot.
  void Start();
  // Waits for the console thread's set-up, ending the process by any ending
  // signal that comes meanwhile.
  void AwaitSetUp(const std::future<bool>& ready);

  platform::Machine& machine_;
  HeldSignals held_;
  WakeFd wake_;
  std::promise<bool> ready_;
  pthread_t thread_{};
  bool running_ = false;
};

}  // namespace talmorven::console
