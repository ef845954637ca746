#include "console/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talmorven::console {
namespace {

// What the console loop's input half read from one descriptor, and at which
// pass it found the terminal gone, if it did.
struct Watched {
  std::string delivered;
  std::optional<int> gonePass;
};

// The console loop's input half over one descriptor: poll, then the input
// step, until the terminal has gone or `passes` polls went by.
Watched WatchUntilGone(int fd, int passes = 20) {
  Watched watched;
  for (int pass = 1; pass <= passes; ++pass) {
    pollfd polled{fd, POLLIN, 0};
    poll(&polled, 1, 10);
    std::array<std::uint8_t, 64> bytes;
    const InputStep step = TakeInput(fd, polled.revents, bytes);
    watched.delivered.append(reinterpret_cast<const char*>(bytes.data()), step.count);
    if (step.gone) {
      watched.gonePass = pass;
      break;
    }
  }
  return watched;
}

// A pair of connected descriptors: the one the console reads and the other end.
struct Ends {
  int input = -1;
  int other = -1;
  ~Ends() {
    if (input >= 0) close(input);
    if (other >= 0) close(other);
  }
  void CloseOther() {
    close(other);
    other = -1;
  }
};

// Raw mode, as the console sets it: every byte readable at once, no echo.
bool MakeRaw(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  cfmakeraw(&modes);
  return tcsetattr(fd, TCSANOW, &modes) == 0;
}

// A pseudo-terminal: the console reads the terminal side, the test holds the other.
void OpenTerminal(Ends& ends) {
  ends.other = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(ends.other, 0);
  ASSERT_EQ(grantpt(ends.other), 0);
  ASSERT_EQ(unlockpt(ends.other), 0);
  ends.input = open(ptsname(ends.other), O_RDWR | O_NOCTTY);
  ASSERT_GE(ends.input, 0);
  ASSERT_TRUE(MakeRaw(ends.input));
}

void Send(int fd, std::string_view bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string InvalidBytes() {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Every poll result the loop can get: a hang-up, an error or an invalid
// descriptor is the terminal gone, whatever comes with it, and nothing is
// read; input alone is read; nothing reported reads nothing.
TEST(InputStep, EachPollResultIsReadIgnoredOrTheTerminalGone) {
  struct Case {
    short revents;
    InputStep expected;
  };
  const Case cases[] = {
      {0, {0, false}},
      {POLLOUT, {0, false}},
      {POLLIN, {2, false}},
      {POLLHUP, {0, true}},
      {POLLERR, {0, true}},
      {POLLNVAL, {0, true}},
      {POLLIN | POLLHUP, {0, true}},
      {POLLIN | POLLERR, {0, true}},
      {POLLIN | POLLNVAL, {0, true}},
      {POLLHUP | POLLERR, {0, true}},
      {POLLERR | POLLOUT, {0, true}},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Send(fds[1], "ab");
    std::array<std::uint8_t, 8> bytes;
    EXPECT_EQ(TakeInput(fds[0], c.revents, bytes), c.expected) << "revents " << std::hex << c.revents;
    pollfd left{fds[0], POLLIN, 0};
    EXPECT_EQ(poll(&left, 1, 0), c.expected.count == 0 ? 1 : 0) << "what was not read stays";
    close(fds[0]);
    close(fds[1]);
  }
}

TEST(InputStep, TheTerminalIsGoneOnlyOnEvidenceFromItsDescriptor) {
  struct Case {
    const char* name;
    std::function<void(Ends&)> setUp;
    bool gone;
    std::string delivered;
  };
  const Case cases[] = {
      {"bytes that form no character, terminal there",
       [](Ends& e) {
         OpenTerminal(e);
         Send(e.other, InvalidBytes());
       },
       false, InvalidBytes()},
      {"bytes that form no character, pipe still open",
       [](Ends& e) {
         int fds[2];
         ASSERT_EQ(pipe(fds), 0);
         e.input = fds[0];
         e.other = fds[1];
         Send(e.other, InvalidBytes() + InvalidBytes());
       },
       false, InvalidBytes() + InvalidBytes()},
      // poll() reports the hang-up alone, nothing readable.
      {"hang-up from poll: pipe written to, then closed",
       [](Ends& e) {
         int fds[2];
         ASSERT_EQ(pipe(fds), 0);
         e.input = fds[0];
         e.other = fds[1];
         Send(e.other, "k");
         e.CloseOther();
       },
       true, ""},
      // poll() reports input only; the read finds the end.
      {"end of file from a read: the other end shut down writing",
       [](Ends& e) {
         int fds[2];
         ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
         e.input = fds[0];
         e.other = fds[1];
         Send(e.other, InvalidBytes() + "k");
         ASSERT_EQ(shutdown(e.other, SHUT_WR), 0);
       },
       true, InvalidBytes() + "k"},
      {"terminal closed from the other side",
       [](Ends& e) {
         OpenTerminal(e);
         e.CloseOther();
       },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ends ends;
    c.setUp(ends);
    if (::testing::Test::HasFatalFailure()) return;
    const Watched watched = WatchUntilGone(ends.input);
    EXPECT_EQ(watched.gonePass.has_value(), c.gone);
    EXPECT_EQ(watched.delivered, c.delivered);
  }
}

// Reads fail with EIO where poll() reports input and no hang-up: in a process
// group in the background of its controlling terminal, with SIGTTIN ignored.
// That takes a session of its own, so it runs in a child process.
TEST(InputStep, ReadFailingWithEioIsTheTerminalGone) {
  enum Outcome { kGone = 0, kSetUpFailed = 2, kPollSaysHangUp = 3, kReadDidNotFail = 4, kNotGone = 5 };
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string name = ptsname(master);
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // The session leader, whose terminal this becomes; the check runs in a
    // process group of its own, in the background.
    if (setsid() < 0) _exit(kSetUpFailed);
    const int terminal = open(name.c_str(), O_RDWR);
    if (terminal < 0 || !MakeRaw(terminal)) _exit(kSetUpFailed);
    const pid_t background = fork();
    if (background == 0) {
      if (setpgid(0, 0) != 0) _exit(kSetUpFailed);
      signal(SIGTTIN, SIG_IGN);
      if (write(master, "abc", 3) != 3) _exit(kSetUpFailed);
      pollfd watched{terminal, POLLIN, 0};
      if (poll(&watched, 1, 1000) != 1) _exit(kSetUpFailed);
      if (HungUp(watched.revents)) _exit(kPollSaysHangUp);
      char byte = 0;
      if (read(terminal, &byte, 1) != -1 || errno != EIO) _exit(kReadDidNotFail);
      _exit(WatchUntilGone(terminal).gonePass ? kGone : kNotGone);
    }
    int status = 0;
    if (background < 0 || waitpid(background, &status, 0) != background || !WIFEXITED(status)) _exit(kSetUpFailed);
    _exit(WEXITSTATUS(status));
  }
  int status = 0;
  ASSERT_EQ(waitpid(leader, &status, 0), leader);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kGone);
}

}  // namespace
}  // namespace talmorven::console
