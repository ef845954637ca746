/*
 * Checks how signals are held, ordered, answered and acted on, mostly with real signals sent in
 * child processes, so that a changed mask, a handler or a deadly signal never touches the test
 * runner. The tables come first, giving a signal its role and a display its answer. Then the guard
 * that blocks signals is tried together with the descriptor that hands them over in batches; a
 * child creates the guard first, then the descriptor, and only then sends. The rest covers ending
 * by a signal, stopping, foreground detection and the text written on a crash. A failed check in a
 * child reaches the parent through its wait status.
 */
#include "console/emergency_restore.h"
#include "console/held_signals.h"
#include "console/signal_roles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/in_child.h"
#include "support/openpty.h"

namespace talmorven::console {
namespace {

using test::InChild;
using test::Require;

// Every signal the program could be sent, but SIGKILL and SIGSTOP and the
// two the C library keeps for itself below SIGRTMIN.
std::vector<int> CatchableSignals() {
  std::vector<int> signals;
  for (int signo = 1; signo <= SIGRTMAX; ++signo) {
    if (signo == SIGKILL || signo == SIGSTOP || (signo >= 32 && signo < SIGRTMIN)) continue;
    signals.push_back(signo);
  }
  return signals;
}

// The table's held signals: all but the faults, the real-time range spelled out.
std::vector<int> HeldByTable() {
  std::vector<int> held;
  for (int signo : CatchableSignals()) {
    const auto role = RoleOf(signo);
    // A signal the table doesn't list has an empty role, so it is tested before it is
    // dereferenced; such signals, SIGCHLD among them, are left out just as the faults are.
    if (role && *role != SignalRole::kCrash) held.push_back(signo);
  }
  return held;
}

TEST(SignalTable, ListsAsEndingExactlyTheSignalsWhoseDefaultActionEndsTheProcess) {
  // The system is the reference: each signal is raised at its default in a
  // child, which either dies of it or does not (stops, or carries on).
  for (int signo : CatchableSignals()) {
    const int status = InChild([signo] {
      // A child inherits both the dispositions and the mask of its parent. Either could hide the
      // default action, so the disposition is reset and the signal unblocked before it is raised.
      signal(signo, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signo);
      sigprocmask(SIG_UNBLOCK, &one, nullptr);
      raise(signo);
    });
    const bool ends = WIFSIGNALED(status) && WTERMSIG(status) == signo;
    const auto role = RoleOf(signo);
    // SIGINT is added by hand: its default ends the process, but its role is kBreak, since a
    // display may answer it without ending. An empty role compares unequal to both ending roles,
    // so an unlisted signal counts as not ending.
    const bool listedAsEnding = role == SignalRole::kEnd || role == SignalRole::kCrash || signo == SIGINT;
    EXPECT_EQ(listedAsEnding, ends) << "signal " << signo << " (" << sigabbrev_np(signo) << ")";
  }
  EXPECT_EQ(RoleOf(SIGRTMIN), SignalRole::kEnd);
  EXPECT_EQ(RoleOf(SIGRTMAX), SignalRole::kEnd);
  EXPECT_EQ(RoleOf(SIGINT), SignalRole::kBreak);
  EXPECT_EQ(RoleOf(SIGCHLD), std::nullopt);
}

TEST(SignalResponses, EachDisplayAnswersEachRoleAndOnlyCtrlCDiffers) {
  using enum SignalResponse;
  struct Case {
    int signo;
    SignalResponse screen;
    SignalResponse progressLine;
  };
  const std::vector<Case> cases{
      {SIGINT, kBreakRequest, kEnd}, {SIGWINCH, kResize, kResize}, {SIGTSTP, kSuspend, kSuspend},
      {SIGCONT, kContinue, kContinue},   {SIGTERM, kEnd, kEnd},        {SIGRTMIN + 1, kEnd, kEnd},
      {SIGCHLD, kEnd, kEnd},  // not listed, so never held: ending is the safe answer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResponseOf(SignalMode::kScreen, c.signo), c.screen) << sigabbrev_np(c.signo);
    EXPECT_EQ(ResponseOf(SignalMode::kProgressLine, c.signo), c.progressLine) << sigabbrev_np(c.signo);
  }
}

// A display that writes down which of its answers was called.
struct RecordingDisplay {
  // Holds the answers in call order, each followed by a space, so one string comparison catches a
  // missing, extra or misplaced call.
  std::string calls;
  void BreakRequest() { calls += "break "; }
  void Resize() { calls += "resize "; }
  void Suspend() { calls += "suspend "; }
  void Continued() { calls += "continued "; }
  void End(int signo) { calls += "end " + std::to_string(signo) + " "; }
};

TEST(SignalResponses, RespondCallsTheAnswerTheTableGives) {
  RecordingDisplay screen;
  RecordingDisplay line;
  // SIGINT is the signal that tells the two modes apart here: the screen records "break" where the
  // line records "end 2", 2 being its number.
  for (int signo : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGHUP}) {
    Respond(SignalMode::kScreen, signo, screen);
    Respond(SignalMode::kProgressLine, signo, line);
  }
  EXPECT_EQ(screen.calls, "break resize suspend continued end " + std::to_string(SIGHUP) + " ");
  EXPECT_EQ(line.calls, "end " + std::to_string(SIGINT) + " resize suspend continued end " + std::to_string(SIGHUP) + " ");
}

TEST(HeldSignals, ArriveThroughTheDescriptorInsteadOfActing) {
  const int status = InChild([] {
    // The guard is declared before the descriptor and so is destroyed after it: the signals stay
    // blocked for as long as the descriptor exists.
    const HeldSignals held;
    SignalDescriptor signals;
    // Each would end, stop or be lost if it were not held.
    for (int signo : HeldByTable()) {
      kill(getpid(), signo);
      // Taking after each send keeps the batch at exactly one signal. It also keeps SIGTSTP and
      // SIGCONT from being pending together, where one would cancel the other.
      SignalDescriptor::Batch batch = signals.Take();
      Require(batch.count == 1 && batch.signals[0] == signo, "a signal did not come through the descriptor\n");
    }
    // With nothing pending, Take has to return an empty batch at once; if it waited, this child
    // would hang.
    Require(signals.Take().count == 0, "a signal came twice\n");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HeldSignals, ComeEndingFirstInABatch) {
  const int status = InChild([] {
    const HeldSignals held;
    SignalDescriptor signals;
    // Sent in the order a signalfd hands pending ones over (lowest number
    // first, the real-time ones after them), which a self-pipe, taking them
    // as they come, keeps.
    for (int signo : {SIGHUP, SIGINT, SIGCONT, SIGWINCH, SIGRTMIN, SIGRTMIN + 2}) kill(getpid(), signo);
    SignalDescriptor::Batch batch = signals.Take();
    const std::vector<int> taken(batch.signals.begin(), batch.signals.begin() + batch.count);
    // SIGHUP and the two real-time signals move ahead of SIGINT, though SIGINT was sent second,
    // because its role is a break and not an end. Within both groups the sending order stays.
    const std::vector<int> expected{SIGHUP, SIGRTMIN, SIGRTMIN + 2, SIGINT, SIGCONT, SIGWINCH};
    Require(taken == expected, "not the ending signals first, each group in arrival order\n");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Should both be pending, acting on the stop after the continue would leave
// the run stopped for good: as the system keeps them, the later one counts.
TEST(HeldSignals, OfAStopAndAContinueOnlyTheLaterComes) {
  const int status = InChild([] {
    const HeldSignals held;
    SignalDescriptor signals;
    for (const auto& [first, second] : {std::pair{SIGTSTP, SIGCONT}, std::pair{SIGCONT, SIGTSTP}}) {
      // SIGWINCH goes along to show that dropping the earlier of the pair leaves unrelated signals
      // in the batch, hence the expected size of two.
      kill(getpid(), SIGWINCH);
      kill(getpid(), first);
      kill(getpid(), second);
      SignalDescriptor::Batch batch = signals.Take();
      const std::vector<int> taken(batch.signals.begin(), batch.signals.begin() + batch.count);
      const auto times = [&taken](int signo) { return std::count(taken.begin(), taken.end(), signo); };
      Require(times(first) == 0 && times(second) == 1 && times(SIGWINCH) == 1 && taken.size() == 2,
              "not the later of a stop and a continue alone, with the others\n");
    }
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HeldSignals, OrderingPutsEndingOnesFirstAndKeepsEachGroupsOrder) {
  struct Case {
    std::vector<int> in;
    std::vector<int> out;
  };
  const std::vector<Case> cases{
      {{}, {}},
      {{SIGTSTP, SIGTERM, SIGCONT}, {SIGTERM, SIGTSTP, SIGCONT}},
      {{SIGCONT, SIGWINCH, SIGINT}, {SIGCONT, SIGWINCH, SIGINT}},
      {{SIGINT, SIGRTMAX, SIGWINCH, SIGQUIT, SIGXCPU}, {SIGRTMAX, SIGQUIT, SIGXCPU, SIGINT, SIGWINCH}},
      {{SIGUSR2, SIGUSR1}, {SIGUSR2, SIGUSR1}},
      {{SIGINT, SIGWINCH, SIGTERM}, {SIGTERM, SIGINT, SIGWINCH}},  // a swap would reverse the other two
  };
  // Each case is copied because EndingFirst reorders the vector it is given, and the table is
  // const.
  for (Case c : cases) {
    EndingFirst(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(HeldSignals, IgnoredOnesStayIgnored) {
  const int status = InChild([] {
    // Must come before the guard is created, since the guard has to find the signal already
    // ignored.
    signal(SIGINT, SIG_IGN);  // as a shell leaves it for a background job
    const HeldSignals held;
    struct sigaction action {};
    sigaction(SIGINT, nullptr, &action);
    Require(action.sa_handler == SIG_IGN, "an ignored signal was taken over\n");
    SignalDescriptor signals;
    kill(getpid(), SIGINT);
    Require(signals.Take().count == 0, "an ignored signal came through\n");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HeldSignals, HeldInThreadsStartedAfterwardsAndLetGoToTheLaunchMask) {
  const int status = InChild([] {
    sigset_t atLaunch;
    sigemptyset(&atLaunch);
    // One signal blocked beforehand tells restoring the launch mask apart from merely unblocking
    // everything: SIGUSR2 has to be still blocked after the release.
    sigaddset(&atLaunch, SIGUSR2);  // blocked by whoever started the program
    sigprocmask(SIG_SETMASK, &atLaunch, nullptr);
    HeldSignals held;
    sigset_t blocked;
    pthread_t thread;
    pthread_create(
        &thread, nullptr,
        [](void* out) -> void* {
          // With a null set the call changes nothing and only reports the mask, which a new thread
          // inherits from the one that creates it.
          pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(out));
          return nullptr;
        },
        &blocked);
    pthread_join(thread, nullptr);
    for (int signo : HeldByTable()) {
      Require(sigismember(&blocked, signo) == 1, "a new thread can take a held signal\n");
    }
    Require(sigismember(&blocked, SIGSEGV) == 0, "a crash signal is held\n");
    held.Release();
    sigset_t after;
    sigprocmask(SIG_BLOCK, nullptr, &after);
    for (int signo : CatchableSignals()) {
      Require(sigismember(&after, signo) == sigismember(&atLaunch, signo), "not the launch mask after release\n");
    }
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Whether SIGTERM, one of the held signals, is blocked in this thread.
bool TermBlocked() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGTERM) == 1;
}

TEST(HeldSignals, TheHoldingEndsWithItsGuardOnEveryWayOutAndMovesWithIt) {
  const int status = InChild([] {
    try {
      const HeldSignals held;
      Require(TermBlocked(), "not held\n");
      // Thrown inside the guard's scope, so that unwinding runs its destructor before the handler
      // is entered.
      throw std::runtime_error("a way out by an exception");
    } catch (const std::runtime_error&) {
    }
    Require(!TermBlocked(), "still held after an exception left the guard's scope\n");
    {
      HeldSignals first;
      {
        // The holding now belongs to the inner guard and ends at the inner brace, although the
        // guard it came from is still in scope.
        const HeldSignals second(std::move(first));
        Require(TermBlocked(), "the holding ended when it moved\n");
      }
      Require(!TermBlocked(), "the holding outlived the guard it moved to\n");
      const HeldSignals later;
      // A guard that was moved from owns nothing, so releasing it must not touch the mask that the
      // later guard set.
      first.Release();
      Require(TermBlocked(), "a guard moved from ended a later holding\n");
    }
    {
      HeldSignals once;
      once.Release();
      const HeldSignals later;
      once.Release();
      Require(TermBlocked(), "a second release ended a later holding\n");
    }
    Require(!TermBlocked(), "a holding outlived its guard\n");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(EndBySignal, TheProcessEndsByTheSignalItselfWhateverItsHandler) {
  for (int signo : {SIGTERM, SIGINT, SIGQUIT, SIGXCPU, SIGRTMIN, SIGRTMAX}) {
    const int status = InChild([signo] {
      const HeldSignals held;
      struct sigaction handled {};  // a handler of the process's own must not stop it
      handled.sa_handler = [](int) {};
      sigaction(signo, &handled, nullptr);
      // The signal is both blocked and handled at this point, and the call has to get past both.
      // Were it to return, the child would exit normally and the check on the status would fail.
      EndBySignal(signo);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << "signal " << signo << ", status " << status;
  }
}

TEST(StopUntilContinued, StopsTheProcessUntilContinued) {
  // Forked directly because the parent has to see the child stop, which needs WUNTRACED, then
  // continue it and wait a second time for its exit.
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // a group no shell controls, where SIGTSTP's default would be discarded
    StopUntilContinued();
    // Leaves without running the exit handlers or flushing the buffers copied from the test
    // runner.
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  EXPECT_TRUE(WIFSTOPPED(status)) << status;
  kill(child, SIGCONT);
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(InForeground, OnlyTheTerminalsForegroundGroupOrATerminalWithoutJobControl) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(InForeground(slave)) << "not the controlling terminal: no job control";
  const int status = InChild([slave] {
    // Only a session leader without a controlling terminal can acquire one, and setsid makes the
    // child just that.
    setsid();
    Require(ioctl(slave, TIOCSCTTY, 0) == 0, "cannot make the terminal the controlling one\n");
    Require(InForeground(slave), "the session's own group is not taken as the foreground\n");
    // A session leader cannot change its process group, so a further child moves into a group of
    // its own. It keeps the same controlling terminal, whose foreground group is still the
    // leader's.
    const int background = InChild([slave] {
      setpgid(0, 0);
      Require(!InForeground(slave), "a group in the background is taken as the foreground\n");
    });
    Require(WIFEXITED(background) && WEXITSTATUS(background) == 0, "");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(master);
  close(slave);
}

// What is waiting on the pipe's read end.
std::string Drain(int fd) {
  std::string text;
  char buffer[256];
  // The test keeps the write end open, so a blocking read would wait forever once the pipe is
  // empty instead of reporting its end. Non-blocking, it fails and ends the loop.
  fcntl(fd, F_SETFL, O_NONBLOCK);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(EmergencyClear, ACrashWritesTheTextOnceAndTheSignalStillEndsTheProcess) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const int status = InChild([&pipeFds] {
    ArmEmergencyClear(pipeFds[1], "\r    \r");
    raise(SIGSEGV);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  EXPECT_EQ(Drain(pipeFds[0]), "\r    \r");
  // The pipe was emptied by the check above, so whatever is found after this second child would be
  // its own.
  const int disarmed = InChild([&pipeFds] {
    ArmEmergencyClear(pipeFds[1], "text");
    DisarmEmergencyRestore();
    raise(SIGABRT);
  });
  EXPECT_TRUE(WIFSIGNALED(disarmed) && WTERMSIG(disarmed) == SIGABRT) << disarmed;
  EXPECT_EQ(Drain(pipeFds[0]), "");
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
}  // namespace talmorven::console
