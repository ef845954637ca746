// The self-pipe that stands in for signalfd, tested in every build (the
// POSIX-only one uses it for real): each case in a child process, since
// the handlers it installs are for good there.
#include "console/signal_pipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <initializer_list>

#include "support/in_child.h"

namespace talmorven::console {
namespace {

using test::InChild;
using test::Require;

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : signals) sigaddset(&set, signo);
  return set;
}

// Blocks the signals in the calling thread, as the held signals are before the pipe opens.
void Hold(const sigset_t& set) { pthread_sigmask(SIG_BLOCK, &set, nullptr); }

// Each handler runs with every handled signal blocked, so that none
// interrupts another and the numbers reach the pipe in the order they came.
TEST(SignalPipe, EachHandlerBlocksEveryHandledSignal) {
  const int status = InChild([] {
    const std::initializer_list<int> signals{SIGUSR1, SIGUSR2, SIGTSTP, SIGCONT, SIGWINCH};
    const sigset_t handled = SetOf(signals);
    Hold(handled);
    const OwnedDescriptor readEnd = signal_pipe::Open(handled);
    for (int signo : signals) {
      struct sigaction action {};
      sigaction(signo, nullptr, &action);
      for (int other : signals) {
        Require(sigismember(&action.sa_mask, other) == 1, "a handler can be interrupted by another\n");
      }
    }
    signal_pipe::Close();
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The handler's write fails only when the pipe is full; the thread it
// interrupted must find errno as it left it.
TEST(SignalPipe, AFullPipeLeavesErrnoAsItWas) {
  const int status = InChild([] {
    const sigset_t handled = SetOf({SIGUSR1});
    Hold(handled);
    const OwnedDescriptor readEnd = signal_pipe::Open(handled);
    int capacity = 1 << 17;  // above any default pipe size
#ifdef F_SETPIPE_SZ
    if (fcntl(readEnd.Get(), F_SETPIPE_SZ, 4096) >= 0) capacity = fcntl(readEnd.Get(), F_GETPIPE_SZ);
#endif
    for (int i = 0; i <= capacity; ++i) raise(SIGUSR1);  // unblocked here: handled before raise returns
    errno = EDOM;
    raise(SIGUSR1);
    Require(errno == EDOM, "the handler changed errno\n");
    signal_pipe::Close();
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A pipe closed makes room for the next, which carries signals as the first did.
TEST(SignalPipe, ASecondPipeOpensAfterTheFirstIsClosed) {
  const int status = InChild([] {
    const sigset_t handled = SetOf({SIGUSR1});
    Hold(handled);
    for (int round = 0; round < 2; ++round) {
      const OwnedDescriptor readEnd = signal_pipe::Open(handled);
      raise(SIGUSR1);
      std::array<int, 4> taken{};
      Require(signal_pipe::Read(readEnd.Get(), taken) == 1 && taken[0] == SIGUSR1, "a signal did not come through\n");
      signal_pipe::Close();
    }
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace talmorven::console
