// Signals on the console side: what each one means to the program, the ones
// the console takes through a signalfd, the one way to end after a signal,
// and the last-resort terminal restore for crashes.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace talmorven::console {

// What the console does with a signal.
enum class SignalAction : std::uint8_t {
  kBreak,    // a break request for the emulated keyboard
  kResize,   // the terminal changed size
  kSuspend,  // give the terminal back and stop
  kResume,   // continued: take the terminal again once in the foreground
  kEnd,      // give the terminal back and end by the signal
  kCrash,    // a fault: emergency restore, then the signal's own course
};

struct SignalEntry {
  int signo;
  SignalAction action;
};

// Stands for SIGRTMIN to SIGRTMAX in the table: the C library fixes that
// range only at run time, as it keeps the first few for itself.
inline constexpr int kRealTimeSignals = 0;

// Every signal the program handles. The ending ones are all whose default
// action ends the process and that can be caught, less the faults; SIGKILL
// and SIGSTOP cannot be caught.
inline constexpr std::array kSignalTable{
    SignalEntry{SIGINT, SignalAction::kBreak},     SignalEntry{SIGWINCH, SignalAction::kResize},
    SignalEntry{SIGTSTP, SignalAction::kSuspend},  SignalEntry{SIGCONT, SignalAction::kResume},
    SignalEntry{SIGHUP, SignalAction::kEnd},       SignalEntry{SIGQUIT, SignalAction::kEnd},
    SignalEntry{SIGTERM, SignalAction::kEnd},      SignalEntry{SIGUSR1, SignalAction::kEnd},
    SignalEntry{SIGUSR2, SignalAction::kEnd},      SignalEntry{SIGPIPE, SignalAction::kEnd},
    SignalEntry{SIGALRM, SignalAction::kEnd},      SignalEntry{SIGSTKFLT, SignalAction::kEnd},
    SignalEntry{SIGXCPU, SignalAction::kEnd},      SignalEntry{SIGXFSZ, SignalAction::kEnd},
    SignalEntry{SIGVTALRM, SignalAction::kEnd},    SignalEntry{SIGPROF, SignalAction::kEnd},
    SignalEntry{SIGIO, SignalAction::kEnd},        SignalEntry{SIGPWR, SignalAction::kEnd},
    SignalEntry{kRealTimeSignals, SignalAction::kEnd},
    SignalEntry{SIGSEGV, SignalAction::kCrash},    SignalEntry{SIGBUS, SignalAction::kCrash},
    SignalEntry{SIGFPE, SignalAction::kCrash},     SignalEntry{SIGILL, SignalAction::kCrash},
    SignalEntry{SIGABRT, SignalAction::kCrash},    SignalEntry{SIGTRAP, SignalAction::kCrash},
    SignalEntry{SIGSYS, SignalAction::kCrash},
};

// What the table says for a signal; nothing for one it does not list.
std::optional<SignalAction> ActionOf(int signo);

// Every signal of the table but the faults, held (blocked) in the thread
// that makes this and so in every thread it starts afterwards; signals
// ignored at launch stay ignored. The first thing main makes: a signal that
// comes early waits for whoever takes them, as a later one would.
class HeldSignals {
 public:
  HeldSignals();
  // Gives back the mask found at launch, for runs that take none of the
  // signals; any that came meanwhile then take their default course.
  void Release() const;

 private:
  sigset_t launch_;
};
// Gives those of curses' signals still at their default a handler of our own
// so that ncurses installs none. Call with the signals held.
void KeepCursesHandlersAway();

// Orders a batch of signals so that the ending ones come first, each group in arrival order.
void EndingFirst(std::span<int> signals);

// The held signals, readable as a file descriptor for poll().
class SignalFd {
 public:
  // At most this many signals come out of one Take.
  static constexpr std::size_t kBatch = 32;
  struct Batch {
    std::array<int, kBatch> signals{};
    std::size_t count = 0;
    std::span<int> View() { return {signals.data(), count}; }
  };

  SignalFd();
  ~SignalFd();
  SignalFd(const SignalFd&) = delete;
  SignalFd& operator=(const SignalFd&) = delete;

  int Descriptor() const { return fd_; }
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
  int fd_;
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

// Remembers how to give the terminal back should the process crash: the
// saved terminal modes and a reset string (normal attributes, keypad off,
// cursor shown, alternate screen left) for standard output. Installs the
// crash handlers.
void ArmEmergencyRestore(const termios& saved, std::string_view reset);
// The same for a terminal whose modes the program never changed: only the
// text (a line blanked, say) to write to `fd`.
void ArmEmergencyClear(int fd, std::string_view text);
// Forgets the restore or the clear, whichever is armed, once the terminal has
// been given back properly or the progress line blanked.
void DisarmEmergencyRestore();
// Sends the reset string and restores the modes with async-signal-safe calls only.
void EmergencyRestore();

}  // namespace talmorven::console
