#include "console/signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace talmorven::console {

namespace {

// ncurses installs handlers for these where it finds the default disposition.
constexpr std::array kCursesSignals{SIGINT, SIGTERM, SIGTSTP, SIGWINCH};

// Calls `visit(signo, action)` for each signal of the table, the real-time range spelled out.
template <class Visit>
void ForEachSignal(Visit visit) {
  for (const SignalEntry& entry : kSignalTable) {
    if (entry.signo != kRealTimeSignals) {
      visit(entry.signo, entry.action);
      continue;
    }
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) visit(signo, entry.action);
  }
}

// Whether the signal was set to be ignored, as nohup or a shell may leave it.
bool Ignored(int signo) {
  struct sigaction current {};
  sigaction(signo, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

// The held signals: the table's but the faults, less those ignored. Blocked,
// these are kept pending rather than discarded, and so reach the descriptor.
sigset_t HeldSet() {
  sigset_t set;
  sigemptyset(&set);
  ForEachSignal([&set](int signo, SignalAction action) {
    if (action != SignalAction::kCrash && !Ignored(signo)) sigaddset(&set, signo);
  });
  return set;
}

// Blocks or unblocks one signal in the calling thread.
void MaskOne(int how, int signo) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signo);
  pthread_sigmask(how, &one, nullptr);
}

// What a crash handler needs; written before `armed` is set, read only after.
struct EmergencyState {
  int fd = STDOUT_FILENO;
  bool restoreModes = false;
  termios saved{};
  std::array<char, 512> reset{};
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

// Sets what the crash handlers are to do, and installs them.
void Arm(int fd, const termios* saved, std::string_view reset) {
  emergency.armed.store(false);
  emergency.fd = fd;
  emergency.restoreModes = saved != nullptr;
  if (saved != nullptr) emergency.saved = *saved;
  emergency.resetLength = std::min(reset.size(), emergency.reset.size());
  std::memcpy(emergency.reset.data(), reset.data(), emergency.resetLength);
  emergency.armed.store(true);
  ForEachSignal([](int signo, SignalAction action) {
    if (action != SignalAction::kCrash) return;
    struct sigaction handler {};
    handler.sa_handler = OnCrash;
    handler.sa_flags = SA_RESETHAND;
    sigemptyset(&handler.sa_mask);
    sigaction(signo, &handler, nullptr);
  });
}

}  // namespace

std::optional<SignalAction> ActionOf(int signo) {
  const int listed = signo >= SIGRTMIN && signo <= SIGRTMAX ? kRealTimeSignals : signo;
  const auto* entry =
      std::find_if(kSignalTable.begin(), kSignalTable.end(), [listed](const SignalEntry& e) { return e.signo == listed; });
  if (entry == kSignalTable.end()) return std::nullopt;
  return entry->action;
}

HeldSignals::HeldSignals() {
  const sigset_t set = HeldSet();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, &launch_)) {
    throw std::system_error(error, std::generic_category());
  }
}

void HeldSignals::Release() const { pthread_sigmask(SIG_SETMASK, &launch_, nullptr); }

void KeepCursesHandlersAway() {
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

void EndingFirst(std::span<int> signals) {
  std::stable_partition(signals.begin(), signals.end(),
                        [](int signo) { return ActionOf(signo) == SignalAction::kEnd; });
}

SignalFd::SignalFd() {
  const sigset_t set = HeldSet();
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
}

SignalFd::~SignalFd() { close(fd_); }

SignalFd::Batch SignalFd::Take() {
  std::array<signalfd_siginfo, kBatch> infos{};
  const ssize_t got = read(fd_, infos.data(), sizeof infos);
  Batch batch;
  if (got <= 0) return batch;
  batch.count = static_cast<std::size_t>(got) / sizeof(signalfd_siginfo);
  for (std::size_t i = 0; i < batch.count; ++i) batch.signals[i] = static_cast<int>(infos[i].ssi_signo);
  EndingFirst(batch.View());
  return batch;
}

bool InForeground(int fd) {
  const pid_t front = tcgetpgrp(fd);
  return front < 0 || front == getpgrp();
}

void EndBySignal(int signo) {
  signal(signo, SIG_DFL);
  MaskOne(SIG_UNBLOCK, signo);
  raise(signo);
  // Never reached: unblocked and at its default, an ending signal ends the
  // process before raise() returns.
  std::abort();
}

void StopUntilContinued() {
  // Raised in this thread, it stops the process before raise() returns.
  raise(SIGSTOP);
}

void ArmEmergencyRestore(const termios& saved, std::string_view reset) { Arm(STDOUT_FILENO, &saved, reset); }

void ArmEmergencyClear(int fd, std::string_view text) { Arm(fd, nullptr, text); }

void DisarmEmergencyRestore() { emergency.armed.store(false); }

void EmergencyRestore() {
  if (!emergency.armed.exchange(false)) return;
  // Best effort: after a hang-up both calls fail, and that is all right.
  [[maybe_unused]] const ssize_t written = write(emergency.fd, emergency.reset.data(), emergency.resetLength);
  if (emergency.restoreModes) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
}

}  // namespace talmorven::console
