#include "console/emergency_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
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

// Writes as much of `bytes` as `fd` takes without waiting; whether all went.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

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

void ArmEmergencyRestore(int fd, const termios& saved, std::string_view reset) { Arm(fd, &saved, reset); }

void ArmEmergencyClear(int fd, std::string_view text) { Arm(fd, nullptr, text); }

void DisarmEmergencyRestore() { emergency.armed.store(false); }

void EmergencyRestore() {
  if (!emergency.armed.exchange(false)) return;
  const std::string_view reset(emergency.reset.data(), emergency.resetLength);
  // Best effort: after a hang-up every call fails, and that is all right.
  if (!emergency.restoreModes) {
    [[maybe_unused]] const bool sent = WriteAll(emergency.fd, reset);
    return;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
  if (!WriteAll(emergency.fd, reset)) WriteThroughStall(emergency.fd, emergency.saved, reset);
}

bool EmergencyArmed() { return emergency.armed.load(); }

bool WriteThroughStall(int fd, const termios& modes, std::string_view bytes) {
  tcflush(fd, TCOFLUSH);
  // Output stopped by Ctrl+S starts again only when IXON goes off.
  if ((modes.c_iflag & IXON) != 0) {
    termios without = modes;
    without.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(fd, TCSANOW, &without);
  }
  const bool sent = WriteAll(fd, bytes);
  tcsetattr(fd, TCSANOW, &modes);
  return sent;
}

}  // namespace talmorven::console
