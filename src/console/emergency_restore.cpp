#include "console/emergency_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "console/signal_roles.h"

namespace talmorven::console {

namespace {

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
  ForEachSignal([](int signo, SignalRole role) {
    if (role != SignalRole::kCrash) return;
    struct sigaction handler {};
    handler.sa_handler = OnCrash;
    handler.sa_flags = SA_RESETHAND;
    sigemptyset(&handler.sa_mask);
    sigaction(signo, &handler, nullptr);
  });
}

}  // namespace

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
