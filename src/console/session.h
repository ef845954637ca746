// The console thread's work once the terminal is taken: the loop that
// waits on the keys, the signals, the wake-up and the output, draws each
// frame as it is due, and is the one way that thread ends the process.
#pragma once

#include <chrono>
#include <string_view>

#include "console/frame_pacer.h"
#include "console/held_signals.h"
#include "console/signal_roles.h"
#include "console/terminal.h"
#include "platform/machine.h"

namespace talmorven::console {

// How the console thread ends the process: by a signal, or with a status
// and, where it failed, the reason for a line on standard error.
struct Ending {
  int signo = 0;  // 0: by the status
  int status = 0;
  std::string_view reason;  // empty: no line
};

// The console thread's work: signals, keys and frames, until it is woken to stop.
class Session {
 public:
  using Clock = std::chrono::steady_clock;

  Session(platform::Machine& machine, int wakeFd) : machine_(machine), wakeFd_(wakeFd), pacer_(machine.video) {}

  // Whether the terminal shows colour.
  bool Colour() const { return terminal_.Colour(); }
  // Serves the terminal until the wake descriptor is written to.
  void Run();
  // The one way the console thread ends the process: the terminal given
  // back unless another job has it, then the ending's line and status, or
  // its signal.
  [[noreturn]] void Leave(const Ending& ending);

 private:
  // Acts on every pending signal, the ending ones first.
  void TakeSignals();
  template <class Display>
  friend void console::Respond(SignalMode mode, int signo, Display& display);
  // Passes a break request (Ctrl+C) to the emulated keyboard.
  void BreakRequest();
  // Measures the terminal again; the next frame repaints it all.
  void Resize();
  // Gives the terminal back and stops; returns once continued.
  void Suspend();
  // Continued: the terminal is taken again once in the foreground.
  void Continued();
  // Gives the terminal back, unless in the background, and ends by the signal.
  [[noreturn]] void End(int signo);
  // Passes the waiting input to the emulated keyboard; ends the process if the terminal has gone.
  void ReadKeys(short revents);
  // The frame's deadline, or sooner the end of the wait of bytes that may start a key.
  Clock::time_point NextWake(Clock::time_point frame) const;
  // Hands one key event to the emulated keyboard.
  void Deliver(const KeyEvent& event);
  // Ends the process after the terminal went away.
  [[noreturn]] void Gone();
  // Writes what the terminal takes of the queued output; ends the process if the terminal has gone.
  void Flush();
  // Draws the next frame, if there is a new one, the last one has gone out
  // and the terminal is there to draw on.
  void Tick();
  // Takes the terminal again after it was given back or left alone; the next frame repaints it all.
  void Return();

  platform::Machine& machine_;
  int wakeFd_;
  SignalDescriptor signals_;
  Terminal terminal_;
  FramePacer pacer_;
  // The terminal given back, or left alone while the program was stopped or
  // in the background: nothing touches it until the program is in the
  // foreground again.
  bool away_ = false;
};

}  // namespace talmorven::console
