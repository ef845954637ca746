// The held signals and the descriptor they come through, read by whichever
// display owns the terminal; and the process's own ways to end or stop after
// one, once the terminal has been given back.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <span>

#include "console/owned_descriptor.h"
#include "console/signal_roles.h"

namespace talmorven::console {

// Every signal of the table but the faults, held (blocked) in the thread
// that makes this and so in every thread it starts afterwards; signals
// ignored at launch stay ignored. The first thing main makes: a signal that
// comes early waits for whoever takes them, as a later one would.
//
// A guard that owns the holding: it is handed to the display that takes the
// signals, and the mask found at launch comes back when the holding ends,
// on every way out, an exception's included. Ended in the thread that made it.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals() { Release(); }
  // The holding moves with the guard; the one moved from holds nothing.
  HeldSignals(HeldSignals&& other) noexcept;
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  HeldSignals& operator=(HeldSignals&&) = delete;

  // Ends the holding now, before a write that may block and that a signal
  // must be able to end; any signal that came meanwhile then takes its
  // default course. Later calls do nothing.
  void Release();

 private:
  sigset_t launch_;
  bool holding_ = true;
};

// The held signals, readable as a file descriptor for poll(): a signalfd, or
// where there is none a self-pipe (signal_pipe.h), which lets the signals
// through in the thread that makes it. Made and read in the same thread.
class SignalDescriptor {
 public:
  // At most this many signals come out of one Take.
  static constexpr std::size_t kBatch = 32;
  struct Batch {
    std::array<int, kBatch> signals{};
    std::size_t count = 0;
    std::span<int> View() { return {signals.data(), count}; }
  };

  SignalDescriptor();
  ~SignalDescriptor();
  SignalDescriptor(const SignalDescriptor&) = delete;
  SignalDescriptor& operator=(const SignalDescriptor&) = delete;

  int Descriptor() const { return fd_.Get(); }
  // The pending signals, as many as one batch holds, ending ones first; empty when none is pending.
  Batch Take();
  // Calls `act(signo)` for every pending signal, batch by batch, the ending ones first in each.
  template <class Act>
  void TakeEach(Act act) {
    for (Batch batch = Take(); batch.count != 0; batch = Take()) {
      for (int signo : batch.View()) act(signo);
    }
  }

 private:
  OwnedDescriptor fd_;
};

// Whether the program's process group is the terminal's foreground group.
// A terminal that is not the controlling one has no job control: always.
bool InForeground(int fd);

// Ends the process by `signo` itself, once the terminal has been given back:
// its default action restored, unblocked in this thread, raised again. A
// parent sees the signal; a shell shows 128 plus its number.
[[noreturn]] void EndBySignal(int signo);
// Stops the process here; returns once it is continued. SIGSTOP rather than
// SIGTSTP's default, which the system discards in a process group that no
// shell controls (a program run by one without job control).
void StopUntilContinued();

}  // namespace talmorven::console
