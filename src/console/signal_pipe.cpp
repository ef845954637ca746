#include "console/signal_pipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "console/nonblocking_pipe.h"

namespace talmorven::console::signal_pipe {

namespace {

// Signal numbers are small on every system: one byte each in the pipe.
constexpr int kMaxSignal = 128;

// The pipe's end the handler writes to; -1 while no pipe is open. A plain
// number, not an owning one: a handler can reach only what is lock-free.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free descriptor");

// The signals handled, and the handlers they had before.
sigset_t handled;
std::array<struct sigaction, kMaxSignal> before{};

// Writes the signal's number to the pipe and nothing else; a full pipe drops it.
extern "C" void WriteSignal(int signo) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t written = write(writeEnd.load(std::memory_order_relaxed), &number, 1);
  errno = saved;
}

// Whether the signal stops the job or continues it: the pair the system never keeps both of.
bool StopOrContinue(int signo) { return signo == SIGTSTP || signo == SIGCONT; }

}  // namespace

OwnedDescriptor Open(const sigset_t& held) {
  if (writeEnd.load() >= 0) throw std::logic_error("one signal pipe at a time");
  PipeEnds ends;
  if (const int error = OpenNonBlockingPipe(ends)) throw std::system_error(error, std::generic_category(), "pipe");
  writeEnd.store(ends.write.Release());  // closed by Close
  handled = held;
  struct sigaction ours {};
  ours.sa_handler = WriteSignal;
  ours.sa_flags = SA_RESTART;
  // No handler interrupts another, so the numbers reach the pipe in the
  // order the signals came (a SIGTSTP in the middle of SIGCONT's handler
  // would otherwise be written first, and its later SIGCONT kept).
  ours.sa_mask = handled;
  for (int signo = 1; signo < kMaxSignal; ++signo) {
    if (sigismember(&handled, signo) == 1) sigaction(signo, &ours, &before[signo]);
  }
  pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
  return std::move(ends.read);
}

void Close() {
  pthread_sigmask(SIG_BLOCK, &handled, nullptr);
  for (int signo = 1; signo < kMaxSignal; ++signo) {
    if (sigismember(&handled, signo) == 1) sigaction(signo, &before[signo], nullptr);
  }
  close(writeEnd.exchange(-1));
}

std::size_t Read(int readEnd, std::span<int> out) {
  std::array<unsigned char, kMaxSignal> numbers{};
  const ssize_t got = read(readEnd, numbers.data(), std::min(out.size(), numbers.size()));
  const std::size_t arrived = got > 0 ? static_cast<std::size_t>(got) : 0;
  // The last of SIGTSTP and SIGCONT stands for the pair, as a pending
  // SIGCONT discards a pending SIGTSTP and the other way round.
  std::size_t kept = arrived;
  for (std::size_t i = arrived; i-- > 0;) {
    if (StopOrContinue(numbers[i])) {
      kept = i;
      break;
    }
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < arrived; ++i) {
    if (i == kept || !StopOrContinue(numbers[i])) out[count++] = numbers[i];
  }
  return count;
}

}  // namespace talmorven::console::signal_pipe
