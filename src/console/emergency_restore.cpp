#include "console/emergency_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/output_queue.h"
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

// Writes under way, and the bit a crash handler sets to stop any more: the
// handler then waits for the count to fall to 0, so that the give-back
// bytes are the last the terminal gets.
std::atomic<std::uint32_t> writeGate{0};
constexpr std::uint32_t kGateClosed = 1U << 31;
// Whether this thread is inside a write: a handler that interrupted it must
// not wait for itself.
thread_local bool insideWrite = false;
// How long a crash handler waits for a write under way elsewhere, in
// milliseconds: such a write takes what poll() said fits, so it never waits
// on the terminal; this only bounds a thread that was descheduled.
constexpr int kGateWaitMs = 200;
// How long a give-back waits for room at a terminal that reads, but slowly,
// in milliseconds: one that reads none is flushed instead.
constexpr int kRoomWaitMs = 100;

// One write of what fits now, without the gate.
WriteResult WriteNow(int fd, std::string_view bytes, bool waits, int waitMs = 0) {
  if (waits) {
    pollfd room{fd, POLLOUT, 0};
    int ready = 0;
    do {
      ready = poll(&room, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return {0, WriteOutcome::kFailed};
    if ((room.revents & POLLOUT) == 0) return {0, WriteOutcome::kNoRoom};
    bytes = bytes.substr(0, kWriteBound);
  }
  ssize_t written = 0;
  do {
    written = write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written > 0) return {static_cast<std::size_t>(written), WriteOutcome::kWritten};
  if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {0, WriteOutcome::kNoRoom};
  return {0, WriteOutcome::kFailed};
}

// Writes as much of `bytes` as `fd` takes within kRoomWaitMs for each
// piece, past the gate; whether all went.
bool WriteAll(int fd, std::string_view bytes) {
  const bool waits = WritesWait(fd);
  while (!bytes.empty()) {
    const WriteResult result = WriteNow(fd, bytes, waits, kRoomWaitMs);
    if (result.written == 0) return false;
    bytes.remove_prefix(result.written);
  }
  return true;
}

// Closes the gate, then waits for a write under way on another thread.
void CloseGate() {
  writeGate.fetch_or(kGateClosed);
  if (insideWrite) return;
  for (int waited = 0; (writeGate.load() & ~kGateClosed) != 0 && waited < kGateWaitMs; ++waited) {
    poll(nullptr, 0, 1);
  }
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
  CloseGate();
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

bool WritesWait(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags < 0 || (flags & O_NONBLOCK) == 0;
}

WriteResult WriteIfRoom(int fd, std::string_view bytes, bool waits) {
  if ((writeGate.fetch_add(1) & kGateClosed) != 0) {
    writeGate.fetch_sub(1);
    for (;;) pause();  // the handler ends the process; anything this thread did now could only get in its way
  }
  insideWrite = true;
  const WriteResult result = WriteNow(fd, bytes, waits);
  insideWrite = false;
  writeGate.fetch_sub(1);
  return result;
}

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
