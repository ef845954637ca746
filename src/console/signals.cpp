#include "console/signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <system_error>

namespace talmorven::console {

namespace {

// Taken on the console thread: break, end, suspend, resume and resize.
constexpr std::array kConsoleSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
// ncurses installs handlers for these where it finds the default disposition.
constexpr std::array kCursesSignals{SIGINT, SIGTERM, SIGTSTP, SIGWINCH};
// Faults and aborts, after which only async-signal-safe calls may run.
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Whether the signal was set to be ignored, as nohup or a shell may leave it.
bool Ignored(int signo) {
  struct sigaction current {};
  sigaction(signo, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

// The console's signals, less those ignored: blocked, those would be kept
// pending rather than discarded, and so reach the descriptor.
sigset_t ConsoleSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : kConsoleSignals) {
    if (!Ignored(signo)) sigaddset(&set, signo);
  }
  return set;
}

// What a crash handler needs; written before `armed` is set, read only after.
struct EmergencyState {
  termios saved{};
  std::array<char, 256> reset{};
  std::size_t resetLength = 0;
  std::atomic<bool> armed{false};
};
EmergencyState emergency;  // the one global: a signal handler can reach nothing else

// Never runs while the signals stay blocked; it only keeps the default away.
extern "C" void IgnoreWhileBlocked(int) {}

// Gives the terminal back after a crash, then lets the signal end the process.
extern "C" void OnCrash(int signo) {
  EmergencyRestore();
  raise(signo);  // the handler was reset: delivered on return, it ends the process as usual
}

}  // namespace

void BlockConsoleSignals() {
  const sigset_t set = ConsoleSignalSet();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr)) throw std::system_error(error, std::generic_category());
  for (int signo : kCursesSignals) {
    struct sigaction current {};
    sigaction(signo, nullptr, &current);
    if (current.sa_handler != SIG_DFL) continue;
    struct sigaction ours {};
    ours.sa_handler = IgnoreWhileBlocked;
    sigemptyset(&ours.sa_mask);
    sigaction(signo, &ours, nullptr);
  }
}

SignalFd::SignalFd() {
  const sigset_t set = ConsoleSignalSet();
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
}

SignalFd::~SignalFd() { close(fd_); }

std::optional<int> SignalFd::Take() {
  signalfd_siginfo info{};
  if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return std::nullopt;
  return static_cast<int>(info.ssi_signo);
}

void ArmEmergencyRestore(const termios& saved, std::string_view reset) {
  emergency.armed.store(false);
  emergency.saved = saved;
  emergency.resetLength = std::min(reset.size(), emergency.reset.size());
  std::memcpy(emergency.reset.data(), reset.data(), emergency.resetLength);
  emergency.armed.store(true);
  for (int signo : kCrashSignals) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
  }
}

void DisarmEmergencyRestore() { emergency.armed.store(false); }

void EmergencyRestore() {
  if (!emergency.armed.exchange(false)) return;
  // Best effort: after a hang-up both calls fail, and that is all right.
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, emergency.reset.data(), emergency.resetLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
}

}  // namespace talmorven::console
