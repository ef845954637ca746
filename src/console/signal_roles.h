// What each signal means to the program (its role), and what each of the
// two terminal displays does for each role: the full screen of a run in a
// terminal, and the progress line of a run that counts drawings.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talmorven::console {

// What a signal means to the program.
enum class SignalRole : std::uint8_t {
  kBreak,    // Ctrl+C at the terminal
  kResize,   // the terminal changed size
  kSuspend,  // give the terminal back and stop
  kContinue,  // continued after a stop
  kEnd,      // give the terminal back and end by the signal
  kCrash,    // a fault: emergency restore, then the signal's own course
};

struct SignalEntry {
  int signo;
  SignalRole role;
};

// Stands for SIGRTMIN to SIGRTMAX in the table: the C library fixes that
// range only at run time, as it keeps the first few for itself.
inline constexpr int kRealTimeSignals = 0;

// Every signal the program handles. The ending ones are all whose default
// action ends the process and that can be caught, less the faults; SIGKILL
// and SIGSTOP cannot be caught.
inline constexpr std::array kSignalTable{
    SignalEntry{SIGINT, SignalRole::kBreak},     SignalEntry{SIGWINCH, SignalRole::kResize},
    SignalEntry{SIGTSTP, SignalRole::kSuspend},  SignalEntry{SIGCONT, SignalRole::kContinue},
    SignalEntry{SIGHUP, SignalRole::kEnd},       SignalEntry{SIGQUIT, SignalRole::kEnd},
    SignalEntry{SIGTERM, SignalRole::kEnd},      SignalEntry{SIGUSR1, SignalRole::kEnd},
    SignalEntry{SIGUSR2, SignalRole::kEnd},      SignalEntry{SIGPIPE, SignalRole::kEnd},
    SignalEntry{SIGALRM, SignalRole::kEnd},      SignalEntry{SIGXCPU, SignalRole::kEnd},
    SignalEntry{SIGXFSZ, SignalRole::kEnd},      SignalEntry{SIGVTALRM, SignalRole::kEnd},
    SignalEntry{SIGPROF, SignalRole::kEnd},      SignalEntry{SIGIO, SignalRole::kEnd},
// Linux's own: neither macOS nor the BSDs have them.
#ifdef SIGSTKFLT
    SignalEntry{SIGSTKFLT, SignalRole::kEnd},
#endif
#ifdef SIGPWR
    SignalEntry{SIGPWR, SignalRole::kEnd},
#endif
// macOS has no real-time signals.
#ifdef SIGRTMIN
    SignalEntry{kRealTimeSignals, SignalRole::kEnd},
#endif
    SignalEntry{SIGSEGV, SignalRole::kCrash},    SignalEntry{SIGBUS, SignalRole::kCrash},
    SignalEntry{SIGFPE, SignalRole::kCrash},     SignalEntry{SIGILL, SignalRole::kCrash},
    SignalEntry{SIGABRT, SignalRole::kCrash},    SignalEntry{SIGTRAP, SignalRole::kCrash},
    SignalEntry{SIGSYS, SignalRole::kCrash},
};

// What the table says for a signal; nothing for one it does not list.
std::optional<SignalRole> RoleOf(int signo);

// Calls `visit(signo, role)` for each signal of the table, the real-time range spelled out.
template <class Visit>
void ForEachSignal(Visit visit) {
  for (const SignalEntry& entry : kSignalTable) {
    if (entry.signo != kRealTimeSignals) {
      visit(entry.signo, entry.role);
      continue;
    }
#ifdef SIGRTMIN
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) visit(signo, entry.role);
#endif
  }
}

// Orders a batch of signals so that the ending ones come first, each group in arrival order.
void EndingFirst(std::span<int> signals);

// The display that takes the held signals.
enum class SignalMode : std::uint8_t {
  kScreen,        // the full screen of a run in a terminal
  kProgressLine,  // the progress line of a run counting drawings
};

// What a display does for a signal taken.
enum class SignalResponse : std::uint8_t {
  kBreakRequest,  // pass a break request to the emulated keyboard
  kResize,        // measure the terminal again and redraw
  kSuspend,       // give the terminal back and stop until continued
  kContinue,      // continued: show everything again once in the foreground
  kEnd,           // give the terminal back and end by the signal
};

// A role and what each display does for it.
struct RoleResponses {
  SignalRole role;
  SignalResponse screen;
  SignalResponse progressLine;
};

// One row a role, in the roles' order. Without a screen, Ctrl+C has no
// program to interrupt and ends the run. A crash signal is never held, so
// never taken; its row is there for completeness.
inline constexpr std::array kResponses{
    RoleResponses{SignalRole::kBreak, SignalResponse::kBreakRequest, SignalResponse::kEnd},
    RoleResponses{SignalRole::kResize, SignalResponse::kResize, SignalResponse::kResize},
    RoleResponses{SignalRole::kSuspend, SignalResponse::kSuspend, SignalResponse::kSuspend},
    RoleResponses{SignalRole::kContinue, SignalResponse::kContinue, SignalResponse::kContinue},
    RoleResponses{SignalRole::kEnd, SignalResponse::kEnd, SignalResponse::kEnd},
    RoleResponses{SignalRole::kCrash, SignalResponse::kEnd, SignalResponse::kEnd},
};
static_assert([] {
  for (std::size_t i = 0; i < kResponses.size(); ++i) {
    if (static_cast<std::size_t>(kResponses[i].role) != i) return false;
  }
  return true;
}(), "kResponses holds one row a role, in the roles' order");

// What `mode` does for `signo`; a signal the table does not list ends the run.
SignalResponse ResponseOf(SignalMode mode, int signo);

// Calls the member of `display` that answers `signo` in `mode`: BreakRequest(),
// Resize(), Suspend(), Continued() or End(signo).
template <class Display>
void Respond(SignalMode mode, int signo, Display& display) {
  switch (ResponseOf(mode, signo)) {
    case SignalResponse::kBreakRequest:
      display.BreakRequest();
      return;
    case SignalResponse::kResize:
      display.Resize();
      return;
    case SignalResponse::kSuspend:
      display.Suspend();
      return;
    case SignalResponse::kContinue:
      display.Continued();
      return;
    case SignalResponse::kEnd:
      display.End(signo);
      return;
  }
}

}  // namespace talmorven::console
