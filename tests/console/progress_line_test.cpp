/*
 * Checks the wording of a progress line, then how it behaves on a terminal: when it redraws, how
 * it fits the width and how it is wiped. The wording tests call plain functions; the others give
 * ProgressLine the slave end of a pseudo-terminal, and most read at the master what arrived. Each
 * ProgressLine lives in a child process, so the test runner keeps its own signal mask and outlives
 * the signals sent.
 */
#include "console/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/openpty.h"

namespace talmorven::console {
namespace {

// A run towards the last drawing there can be, the longest words there are.
const ProgressWords kHuge{"1,234,567", "9,223,372,036,854,775,807", "0%", "8,123,456", "36,000 days"};
// Each string from here on is the one before it less one part, and their sizes mark the exact
// boundaries in the cases.
const std::string kFull = "1,234,567 of 9,223,372,036,854,775,807 drawings (0%), 8,123,456 a second, 36,000 days left";
const std::string kNoRate = "1,234,567 of 9,223,372,036,854,775,807 drawings (0%), 36,000 days left";
const std::string kNoTimeLeft = "1,234,567 of 9,223,372,036,854,775,807 drawings (0%)";
const std::string kNoTotal = "1,234,567 drawings (0%)";

TEST(FitProgress, DropsTheRateThenTheTimeLeftThenTheTotalThenCuts) {
  struct Case {
    std::size_t room;
    std::string shown;
  };
  // Every form is tried at its own length and at one column less, where the next shorter form, or
  // a cut of the last, takes over.
  const std::vector<Case> cases{
      {200, kFull},
      {kFull.size(), kFull},
      {kFull.size() - 1, kNoRate},
      {kNoRate.size(), kNoRate},
      {kNoRate.size() - 1, kNoTimeLeft},
      {kNoTimeLeft.size(), kNoTimeLeft},
      {kNoTimeLeft.size() - 1, kNoTotal},
      {kNoTotal.size(), kNoTotal},
      {kNoTotal.size() - 1, "1,234,567 drawings (0%"},
      {9, "1,234,567"},
      {1, "1"},
      {0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitProgress(kHuge, c.room), c.shown) << "room " << c.room;
    EXPECT_LE(FitProgress(kHuge, c.room).size(), c.room);
  }
}

TEST(FitProgress, WithoutATotalShowsTheSearchWithItsRateThenWithoutThenCuts) {
  // With the total empty there is one part to drop, the rate; after that the text is cut from its
  // end.
  const ProgressWords search{.done = "1,234,567", .total = "", .percent = "", .rate = "8,123,456", .left = ""};
  const std::string full = "1,234,567 drawings into the search for the cycle, 8,123,456 a second";
  const std::string noRate = "1,234,567 drawings into the search for the cycle";
  struct Case {
    std::size_t room;
    std::string shown;
  };
  for (const Case& c : {Case{200, full}, Case{full.size(), full}, Case{full.size() - 1, noRate},
                        Case{noRate.size(), noRate}, Case{noRate.size() - 1, noRate.substr(0, noRate.size() - 1)},
                        Case{9, "1,234,567"}, Case{0, ""}}) {
    EXPECT_EQ(FitProgress(search, c.room), c.shown) << "room " << c.room;
  }
}

TEST(FitProgress, NumbersAndTimesInTheirWords) {
  EXPECT_EQ(Grouped(0), "0");
  EXPECT_EQ(Grouped(999), "999");
  EXPECT_EQ(Grouped(1000), "1,000");
  // Groups after the first keep their leading zeros, as 036 does here.
  EXPECT_EQ(Grouped(9223372036854775807u), "9,223,372,036,854,775,807");
  struct Case {
    double seconds;
    const char* words;
  };
  // Seconds are rounded before the unit is chosen: 59.5 becomes 60 and reads 1 min 0 s, while 59.4
  // stays 59 s. Infinity must still give a finite figure, here the whole days in 1e15 seconds.
  for (const Case& c : {Case{0.4, "0 s"}, Case{59.4, "59 s"}, Case{59.5, "1 min 0 s"}, Case{3599.4, "59 min 59 s"},
                        Case{3599.5, "1 h 0 min"}, Case{48 * 3600 - 1, "47 h 59 min"}, Case{48 * 3600, "2 days"},
                        Case{1e12, "11,574,074 days"}, Case{HUGE_VAL, "11,574,074,074 days"}}) {
    EXPECT_EQ(Duration(c.seconds), c.words) << c.seconds;
  }
}

// A pseudo-terminal `columns` wide, its two ends.
struct Pty {
  // The master does not block, so a look at a terminal that got nothing returns at once with an
  // empty string.
  explicit Pty(unsigned short columns) {
    winsize size{25, columns, 0, 0};
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  // What the terminal got since the last look.
  std::string Read() const { return testing::ReadAvailable(master); }
  // Nothing here makes this the process's controlling terminal, so the test sends SIGWINCH itself
  // after the change.
  void Resize(unsigned short columns) const {
    winsize size{25, columns, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
  }
  int master = -1;
  int slave = -1;
};

// Waits until an update is due.
void Pause() { std::this_thread::sleep_for(ProgressLine::kPeriod + std::chrono::milliseconds(20)); }

// Exits the child with a message unless `condition` holds.
void Require(bool condition, const std::string& what) {
  if (condition) return;
  // stderr is unbuffered, so the message is out before _Exit skips all flushing and destructors;
  // status 1 then fails EXPECT_EXIT.
  std::fputs((what + "\n").c_str(), stderr);
  std::_Exit(1);
}

// One column stays free: at 60 columns the 52 of kNoTimeLeft fit into 59. At 30 the new text takes
// 23 columns and 6 spaces fill it up to 29, while Clear blanks just the 23 of the text. The signal
// mask is compared with the one at launch, not with an empty one, since a child inherits its
// parent's.
TEST(ProgressLine, StaysWithinTheTerminalFollowsAResizeAndIsClearedWithTheSignalsLetGo) {
  EXPECT_EXIT(
      {
        setenv("TERM", "xterm", 1);  // clears to the end of the screen with \e[J
        Pty pty(60);
        std::FILE* out = fdopen(pty.slave, "w");
        sigset_t launch;
        sigprocmask(SIG_BLOCK, nullptr, &launch);
        ProgressLine line(out, 9223372036854775807u);
        line.Show(1000);
        Require(pty.Read().empty(), "an update before a quarter of a second has passed");
        Pause();
        line.Show(1234567);
        const std::string wide = pty.Read();
        Require(wide.size() >= 2 && wide.front() == '\r' && wide.back() == '\r', "not one line rewritten: " + wide);
        Require(wide.size() - 2 <= 59, "wider than the terminal less a column: " + wide);
        Require(wide == "\r" + kNoTimeLeft + "\r", "not the line that fits: " + wide);
        pty.Resize(30);
        kill(getpid(), SIGWINCH);
        line.Show(2345678);  // at once after a resize, clearing what a terminal rewrapping its lines moved down
        const std::string narrow = pty.Read();
        Require(narrow == "\r\x1b[J2,345,678 drawings (0%)      \r", "not fitted to 30 columns: " + narrow);
        line.Clear();
        Require(pty.Read() == "\r" + std::string(23, ' ') + "\r", "not cleared");
        sigset_t after;
        sigprocmask(SIG_BLOCK, nullptr, &after);
        Require(sigismember(&after, SIGINT) == sigismember(&launch, SIGINT), "the signals are still held");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The exception leaves the scope before any Clear, so wiping the line falls to the destructor. The
// first carriage return stands at 0, which makes the text second - 1 columns long, and as many
// spaces must follow.
TEST(ProgressLine, DestroyedWithoutClearItIsClearedAndTheSignalsLetGo) {
  EXPECT_EXIT(
      {
        Pty pty(60);
        sigset_t launch;
        sigprocmask(SIG_BLOCK, nullptr, &launch);
        try {
          ProgressLine line(fdopen(pty.slave, "w"), 5000000);
          Pause();
          line.Show(1000000);
          // It has to be caught in the child: with no handler the process may end without
          // unwinding, and the destructor would not run.
          throw std::runtime_error("between Show and Clear");
        } catch (const std::runtime_error&) {
        }
        const std::string seen = pty.Read();
        const std::size_t second = seen.find('\r', 1);
        Require(second != std::string::npos, "the line was never shown: " + seen);
        Require(seen.ends_with(std::string(1, '\r').append(second - 1, ' ').append(1, '\r')), "not cleared: " + seen);
        sigset_t after;
        sigprocmask(SIG_BLOCK, nullptr, &after);
        Require(sigismember(&after, SIGTERM) == sigismember(&launch, SIGTERM), "the signals are still held");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ProgressLine, AStalledTerminalNeverHoldsItsUpdatesAndASignalStillEndsItAtOnce) {
  Pty pty(200);
  termios raw{};
  tcgetattr(pty.slave, &raw);
  // Raw mode turns off output processing, so the filler goes through byte for byte.
  cfmakeraw(&raw);
  tcsetattr(pty.slave, TCSANOW, &raw);
  // The reader stops: fill what the terminal holds unread.
  const int writer = open(ttyname(pty.slave), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  // The slave is opened anew rather than duplicated because O_NONBLOCK belongs to the open file
  // description: pty.slave keeps its own flags.
  ASSERT_GE(writer, 0);
  const std::string block(4096, 'x');
  // The kernel may make room again shortly after refusing a write, so filling ends only when a
  // whole pass, 20 ms after the last, takes nothing.
  for (bool took = true; took; usleep(20'000)) {
    took = false;
    while (write(writer, block.data(), block.size()) > 0) took = true;
  }
  close(writer);
  const pid_t child = fork();
  if (child == 0) {
    ProgressLine line(fdopen(pty.slave, "w"), 5000000);
    // Waiting out the period each time makes every Show due, so each one meets the full terminal.
    for (std::uint64_t done = 0; done < 8; ++done) {
      Pause();
      line.Show(done * 100000);
    }
    // If neither this nor the next Show ends the process, it exits with 0 and the parent's check
    // fails.
    kill(getpid(), SIGTERM);
    line.Show(3000000);
    std::_Exit(0);
  }
  // A write that blocked holds the child, whose signals are held: it is killed after a bound.
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    // 500 rounds of 10 ms are about five seconds, against little more than two for the eight
    // pauses. SIGKILL cannot be held, and as the ending signal it fails the check below.
    if (waited == 500) kill(child, SIGKILL);
    usleep(10'000);
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

TEST(ProgressLine, IsClearedBeforeTheProcessEndsByASignal) {
  // (the signal, whether it is a crash raised in the program itself)
  struct Case {
    int signo;
    bool crash;
  };
  for (const Case& c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGRTMIN, false}, Case{SIGSEGV, true}}) {
    Pty pty(80);
    const pid_t child = fork();
    if (child == 0) {
      const rlimit none{0, 0};
      // The default action of SIGSEGV dumps core; a limit of 0 keeps the test from leaving a file.
      setrlimit(RLIMIT_CORE, &none);
      ProgressLine line(fdopen(pty.slave, "w"), 5000000);
      Pause();
      line.Show(1000000);
      // raise directs the signal at the calling thread, as a real fault would be, whereas kill
      // addresses the process.
      if (c.crash) raise(c.signo);
      kill(getpid(), c.signo);
      line.Show(1100000);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signo) << c.signo << ": status " << status;
    // The parent still holds the slave end, so the child's death does not hang up the terminal
    // before this read.
    const std::string seen = pty.Read();
    const std::size_t second = seen.find('\r', 1);
    ASSERT_NE(second, std::string::npos) << c.signo << ": the line was never shown: " << seen;
    const std::size_t shown = second - 1;
    // Appended rather than "\r" + std::string(...): g++ 12 -O3 warns of an overlapping copy in operator+.
    const std::string cleared = std::string(1, '\r').append(shown, ' ').append(1, '\r');
    // For a text of 10 columns the second carriage return is at 11 and the rest starts at 12. It
    // must equal the wipe exactly, so a further drawing after the signal would fail too.
    EXPECT_EQ(seen.substr(shown + 2), cleared) << c.signo << ": " << seen;
  }
}

}  // namespace
}  // namespace talmorven::console
