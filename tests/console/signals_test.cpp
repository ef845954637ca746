#include "console/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace talmorven::console {
namespace {

// Each case runs in a child process of its own: blocking signals is for good.
void ExpectInChild(void (*body)()) {
  EXPECT_EXIT(
      {
        body();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Exits the child with a message unless `condition` holds.
void Require(bool condition, const char* what) {
  if (condition) return;
  std::fputs(what, stderr);
  std::_Exit(1);
}

TEST(ConsoleSignals, ArriveThroughTheDescriptorInsteadOfActing) {
  ExpectInChild([] {
    BlockConsoleSignals();
    SignalFd signals;
    // Each would end, stop or be lost if it were not blocked.
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
      kill(getpid(), signo);
      const auto taken = signals.Take();
      Require(taken.has_value() && *taken == signo, "a signal did not come through the descriptor\n");
    }
    Require(!signals.Take().has_value(), "a signal came twice\n");
  });
}

TEST(ConsoleSignals, LeaveNoDefaultForCursesToReplaceAndKeepIgnoredOnesIgnored) {
  ExpectInChild([] {
    signal(SIGINT, SIG_IGN);  // as a shell leaves it for a background job
    BlockConsoleSignals();
    struct sigaction action {};
    for (int signo : {SIGTERM, SIGTSTP, SIGWINCH}) {
      sigaction(signo, nullptr, &action);
      Require(action.sa_handler != SIG_DFL, "a signal kept its default handler\n");
    }
    sigaction(SIGINT, nullptr, &action);
    Require(action.sa_handler == SIG_IGN, "an ignored signal was taken over\n");
    SignalFd signals;
    kill(getpid(), SIGINT);
    Require(!signals.Take().has_value(), "an ignored signal came through\n");
  });
}

TEST(ConsoleSignals, BlockedInThreadsStartedAfterwards) {
  ExpectInChild([] {
    BlockConsoleSignals();
    sigset_t blocked;
    pthread_t thread;
    pthread_create(
        &thread, nullptr,
        [](void* out) -> void* {
          pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(out));
          return nullptr;
        },
        &blocked);
    pthread_join(thread, nullptr);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
      Require(sigismember(&blocked, signo) == 1, "a new thread can take a console signal\n");
    }
    Require(sigismember(&blocked, SIGSEGV) == 0, "a crash signal is blocked\n");
  });
}

}  // namespace
}  // namespace talmorven::console
