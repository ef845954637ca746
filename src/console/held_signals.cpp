#include "console/held_signals.h"

#include <pthread.h>
#include <unistd.h>
#if TALMORVEN_HAVE_SIGNALFD
#include <sys/signalfd.h>
#else
#include "console/signal_pipe.h"
#endif

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace talmorven::console {

namespace {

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
  ForEachSignal([&set](int signo, SignalRole role) {
    if (role != SignalRole::kCrash && !Ignored(signo)) sigaddset(&set, signo);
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

}  // namespace

HeldSignals::HeldSignals() {
  const sigset_t set = HeldSet();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, &launch_)) {
    throw std::system_error(error, std::generic_category());
  }
}

HeldSignals::HeldSignals(HeldSignals&& other) noexcept : launch_(other.launch_), holding_(other.holding_) {
  other.holding_ = false;
}

void HeldSignals::Release() {
  if (!holding_) return;
  holding_ = false;
  pthread_sigmask(SIG_SETMASK, &launch_, nullptr);
}

#if TALMORVEN_HAVE_SIGNALFD
SignalDescriptor::SignalDescriptor() {
  const sigset_t set = HeldSet();
  fd_ = OwnedDescriptor(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!fd_.Valid()) throw std::system_error(errno, std::generic_category(), "signalfd");
}

SignalDescriptor::~SignalDescriptor() = default;

SignalDescriptor::Batch SignalDescriptor::Take() {
  std::array<signalfd_siginfo, kBatch> infos{};
  const ssize_t got = read(fd_.Get(), infos.data(), sizeof infos);
  Batch batch;
  if (got <= 0) return batch;
  batch.count = static_cast<std::size_t>(got) / sizeof(signalfd_siginfo);
  for (std::size_t i = 0; i < batch.count; ++i) batch.signals[i] = static_cast<int>(infos[i].ssi_signo);
  EndingFirst(batch.View());
  return batch;
}
#else
// The self-pipe, in the thread that makes this and reads it.
SignalDescriptor::SignalDescriptor() : fd_(signal_pipe::Open(HeldSet())) {}

SignalDescriptor::~SignalDescriptor() { signal_pipe::Close(); }

SignalDescriptor::Batch SignalDescriptor::Take() {
  Batch batch;
  batch.count = signal_pipe::Read(fd_.Get(), batch.signals);
  EndingFirst(batch.View());
  return batch;
}
#endif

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

}  // namespace talmorven::console
