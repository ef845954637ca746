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

// Reads a descriptor as ncurses does: byte by byte while some is waiting,
// handing over ASCII and swallowing bytes that form no character; end of file
// and read errors show as nothing. With `blindOnce`, its first read finds
// nothing even when bytes wait, as when they arrive just after it looked.
struct CursesLikeReader {
  explicit CursesLikeReader(int descriptor, bool blind = false) : fd(descriptor), blindOnce(blind) {}

  int fd;
  bool blindOnce;
  std::vector<unsigned char> pushedBack;
  std::string delivered;

  std::size_t Read(std::span<Input> out) {
    if (blindOnce) {
      blindOnce = false;
      return 0;
    }
    std::size_t count = 0;
    while (count < out.size()) {
      unsigned char byte = 0;
      if (!pushedBack.empty()) {
        byte = pushedBack.back();
        pushedBack.pop_back();
      } else {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) break;
        if (read(fd, &byte, 1) != 1) break;
      }
      if (byte < 0x80) out[count++] = Input{byte, false};
    }
    return count;
  }
  void Unread(unsigned char byte) { pushedBack.push_back(byte); }
};

// The console loop's input half over one descriptor: poll, then the input
// step, until the terminal has gone or `passes` polls went by. Returns the
// pass at which it went, or nothing.
std::optional<int> PassesUntilGone(CursesLikeReader& reader, int passes = 20) {
  for (int pass = 1; pass <= passes; ++pass) {
    pollfd watched{reader.fd, POLLIN, 0};
    poll(&watched, 1, 10);
    std::array<Input, 64> inputs;
    const InputStep step = TakeInput(reader.fd, watched.revents, reader, inputs);
    if (step.gone) return pass;
    for (std::size_t i = 0; i < step.count; ++i) reader.delivered += static_cast<char>(inputs[i].code);
  }
  return std::nullopt;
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

// Hands over a fixed number of items and counts how often it is asked.
struct FakeReader {
  std::size_t waiting = 0;
  int reads = 0;
  std::size_t Read(std::span<Input> out) {
    ++reads;
    for (std::size_t i = 0; i < waiting; ++i) out[i] = Input{'k', false};
    return waiting;
  }
  void Unread(unsigned char) { ADD_FAILURE() << "nothing came in to give back"; }
};

// Every poll result the loop can get: a hang-up, an error or an invalid
// descriptor is the terminal gone, whatever comes with it, and nothing is
// read; input alone is read; nothing reported reads nothing.
TEST(InputStep, EachPollResultIsReadIgnoredOrTheTerminalGone) {
  struct Case {
    short revents;
    std::size_t waiting;  // items the reader has
    InputStep expected;
    int reads;
  };
  const Case cases[] = {
      {0, 2, {0, false}, 0},
      {POLLOUT, 2, {0, false}, 0},
      {POLLIN, 2, {2, false}, 1},
      {POLLIN, 0, {0, false}, 1},  // the descriptor is asked: quiet, not gone
      {POLLHUP, 2, {0, true}, 0},
      {POLLERR, 2, {0, true}, 0},
      {POLLNVAL, 2, {0, true}, 0},
      {POLLIN | POLLHUP, 2, {0, true}, 0},
      {POLLIN | POLLERR, 2, {0, true}, 0},
      {POLLIN | POLLNVAL, 2, {0, true}, 0},
      {POLLHUP | POLLERR, 0, {0, true}, 0},
      {POLLERR | POLLOUT, 0, {0, true}, 0},
  };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // open and empty: what the descriptor shows when it is asked
  for (const Case& c : cases) {
    FakeReader reader{c.waiting};
    std::array<Input, 8> inputs;
    EXPECT_EQ(TakeInput(fds[0], c.revents, reader, inputs), c.expected) << "revents " << std::hex << c.revents;
    EXPECT_EQ(reader.reads, c.reads) << "revents " << std::hex << c.revents;
  }
  close(fds[0]);
  close(fds[1]);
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
       false, ""},
      {"bytes that form no character, pipe still open",
       [](Ends& e) {
         int fds[2];
         ASSERT_EQ(pipe(fds), 0);
         e.input = fds[0];
         e.other = fds[1];
         Send(e.other, InvalidBytes() + InvalidBytes());
       },
       false, ""},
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
       true, "k"},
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
    CursesLikeReader reader(ends.input);
    const std::optional<int> gone = PassesUntilGone(reader);
    EXPECT_EQ(gone.has_value(), c.gone);
    EXPECT_EQ(reader.delivered, c.delivered);
  }
}

TEST(InputStep, ABytePastTheReaderGoesBackToItInOrder) {
  Ends ends;
  OpenTerminal(ends);
  Send(ends.other, "q");
  CursesLikeReader reader(ends.input, true);
  pollfd watched{ends.input, POLLIN, 0};
  ASSERT_EQ(poll(&watched, 1, 1000), 1);
  std::array<Input, 8> inputs;
  EXPECT_EQ(TakeInput(ends.input, watched.revents, reader, inputs), (InputStep{0, false}));
  EXPECT_EQ(reader.pushedBack, std::vector<unsigned char>{'q'});
  Send(ends.other, "r");
  EXPECT_EQ(PassesUntilGone(reader, 5), std::nullopt);
  EXPECT_EQ(reader.delivered, "qr");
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
      CursesLikeReader reader(terminal);
      _exit(PassesUntilGone(reader) ? kGone : kNotGone);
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
