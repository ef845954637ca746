#include "console/output_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/emergency_restore.h"
#include "support/openpty.h"

#include <thread>

namespace talmorven::console {
namespace {

// A pipe whose write end never blocks: a terminal that reads only when told.
struct StalledPipe {
  int read = -1;
  int write = -1;
  StalledPipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
    read = fds[0];
    write = fds[1];
  }
  ~StalledPipe() {
    close(read);
    close(write);
  }
  // Everything the reader has not read yet.
  std::string ReadAll() const {
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(read, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }
};

// `size` bytes that say which frame they belong to and where in it each byte is.
std::string FrameBytes(int number, std::size_t size) {
  std::string bytes;
  // Appended piece by piece: g++ 12 -O3 warns of an overlapping copy in "[" + std::string.
  for (std::size_t i = 0; bytes.size() < size; ++i) {
    bytes.append("[").append(std::to_string(number)).append(":").append(std::to_string(i)).append("]");
  }
  bytes.resize(size);
  return bytes;
}

TEST(OutputQueue, AStalledWriterKeepsEveryByteInOrderAndNeverWaits) {
  StalledPipe terminal;
  const int capacity = fcntl(terminal.write, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const std::string frame = FrameBytes(1, 3 * static_cast<std::size_t>(capacity) + 17);
  OutputQueue queue;
  queue.Append(frame);
  // The reader takes nothing: each call returns at once with the rest still queued.
  EXPECT_EQ(queue.WriteSome(terminal.write), OutputQueue::Drain::kBlocked);
  EXPECT_EQ(queue.WriteSome(terminal.write), OutputQueue::Drain::kBlocked);
  EXPECT_EQ(queue.Size(), frame.size() - static_cast<std::size_t>(capacity));
  std::string seen;
  OutputQueue::Drain drain = OutputQueue::Drain::kBlocked;
  while (drain == OutputQueue::Drain::kBlocked) {
    seen += terminal.ReadAll();
    drain = queue.WriteSome(terminal.write);
  }
  seen += terminal.ReadAll();
  EXPECT_EQ(drain, OutputQueue::Drain::kDone);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(seen, frame);
}

TEST(OutputQueue, ATerminalThatHasGoneFailsTheWrite) {
  StalledPipe terminal;
  close(terminal.read);
  terminal.read = -1;
  void (*const before)(int) = signal(SIGPIPE, SIG_IGN);  // as the held signals keep it from acting
  OutputQueue queue;
  queue.Append("frame");
  EXPECT_EQ(queue.WriteSome(terminal.write), OutputQueue::Drain::kFailed);
  signal(SIGPIPE, before);
  EXPECT_FALSE(queue.Empty()) << "bytes are never dropped by a failed write";
}

// A pacer whose program draws a new screen at every tick: frame 1, 2, 3...
struct BusyPacer {
  int latest = 0;
  std::string frame;
  const std::string* Tick() {
    frame = FrameBytes(++latest, 10'000);
    return &frame;
  }
};

TEST(OutputQueue, WhileStalledNoFrameIsMadeAndOnceItReadsTheLatestScreenComes) {
  StalledPipe terminal;
  const auto capacity = static_cast<std::size_t>(fcntl(terminal.write, F_GETPIPE_SZ));
  OutputQueue queue;
  BusyPacer pacer;
  std::size_t drawn = 0;
  std::size_t mostQueued = 0;
  // A thousand display ticks without the terminal reading.
  for (int tick = 0; tick < 1000; ++tick) {
    if (const std::string* frame = NextFrame(queue, pacer)) {
      queue.Append(*frame);
      ++drawn;
    }
    queue.WriteSome(terminal.write);
    mostQueued = std::max(mostQueued, queue.Size());
  }
  EXPECT_LE(mostQueued, 10'000u) << "more than one frame queued";
  EXPECT_EQ(drawn, capacity / 10'000 + 1) << "frames were made for a terminal that took none";
  // It reads again: what was queued goes first, then the screen as it is now.
  std::string seen = terminal.ReadAll();
  while (queue.WriteSome(terminal.write) != OutputQueue::Drain::kDone) seen += terminal.ReadAll();
  seen += terminal.ReadAll();
  pacer.latest = 1000;  // the program went on drawing meanwhile
  const std::string* next = NextFrame(queue, pacer);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->substr(0, 8), "[1001:0]");
  EXPECT_EQ(seen.substr(seen.size() - 10'000), FrameBytes(static_cast<int>(drawn), 10'000)) << "a frame was cut";
}

// A pseudo-terminal whose reader has stopped, with a non-blocking writer of its own.
struct StalledTerminal {
  int master = -1;
  int slave = -1;
  int writer = -1;
  StalledTerminal() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    writer = open(ttyname(slave), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    EXPECT_GE(writer, 0);
  }
  ~StalledTerminal() {
    close(writer);
    close(slave);
    close(master);
  }
  // Writes until the terminal takes no more, even after a pause: the kernel
  // moves what was written on to the reader's side a little later.
  void Fill() const {
    const std::string block(4096, 'x');
    for (bool took = true; took; usleep(20'000)) {
      took = false;
      while (write(writer, block.data(), block.size()) > 0) took = true;
    }
  }
  // What the reader gets once it reads again.
  std::string Read() const { return testing::ReadAvailable(master); }
};

TEST(OutputQueue, OnTheTerminalsOwnBlockingDescriptionAStalledReaderNeverHoldsTheWriter) {
  StalledTerminal terminal;
  ASSERT_EQ(fcntl(terminal.slave, F_GETFL) & O_NONBLOCK, 0);
  const std::string frame = FrameBytes(1, 300'000);  // more than the terminal holds unread
  const pid_t child = fork();
  if (child == 0) {
    alarm(5);  // a write that blocked ends the child by SIGALRM
    OutputQueue queue;
    queue.Append(frame);
    // Written after each POLLOUT, never more than the bound: the reader takes nothing.
    std::_Exit(queue.WriteSome(terminal.slave) == OutputQueue::Drain::kBlocked && !queue.Empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer blocked or wrote it all: " << status;
  // Every byte the writer counted as written is there, in order, once the reader reads.
  const std::string seen = terminal.Read();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen, frame.substr(0, seen.size()));
}

TEST(WriteThroughStall, TheLastBytesReachATerminalThatStoppedReadingOrWasStoppedByCtrlS) {
  for (const bool flowControl : {false, true}) {
    SCOPED_TRACE(flowControl ? "Ctrl+S" : "reader stopped");
    StalledTerminal terminal;
    termios modes{};
    ASSERT_EQ(tcgetattr(terminal.slave, &modes), 0);
    modes.c_iflag |= IXON;
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &modes), 0);
    if (flowControl) {
      ASSERT_EQ(write(terminal.master, "\x13", 1), 1);
      pollfd stopped{terminal.writer, POLLOUT, 0};
      for (int i = 0; i < 100 && poll(&stopped, 1, 0) > 0; ++i) usleep(1000);
      ASSERT_EQ(write(terminal.writer, "x", 1), -1) << "output not stopped";
    } else {
      terminal.Fill();
    }
    EXPECT_TRUE(WriteThroughStall(terminal.writer, modes, "\x1b[?1049l"));
    const std::string seen = terminal.Read();
    ASSERT_GE(seen.size(), 8u);
    EXPECT_EQ(seen.substr(seen.size() - 8), "\x1b[?1049l");
    termios after{};
    tcgetattr(terminal.slave, &after);
    EXPECT_NE(after.c_iflag & IXON, 0u) << "the modes were not left as given";
  }
}

TEST(WriteThroughStall, ACrashWhileTheTerminalTakesNothingGivesItBackWithoutWaiting) {
  StalledTerminal terminal;
  termios saved{};
  ASSERT_EQ(tcgetattr(terminal.slave, &saved), 0);
  termios raw = saved;
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &raw), 0);
  terminal.Fill();
  const pid_t child = fork();
  if (child == 0) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    alarm(5);  // a restore that waited for the terminal ends by SIGALRM instead
    dup2(terminal.slave, STDIN_FILENO);
    ArmEmergencyRestore(terminal.writer, saved, "\x1b[?1049l");
    raise(SIGSEGV);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  termios after{};
  tcgetattr(terminal.slave, &after);
  EXPECT_EQ(after.c_lflag, saved.c_lflag) << "the modes were not given back";
  EXPECT_EQ(after.c_iflag, saved.c_iflag) << "the modes were not given back";
  const std::string seen = terminal.Read();
  EXPECT_TRUE(seen.ends_with("\x1b[?1049l")) << "the reset did not get through";
}

TEST(EmergencyRestore, NothingOfAFrameFollowsTheGiveBackEvenFromAnotherThread) {
  constexpr std::string_view kReset = "<give back>";
  for (int run = 0; run < 20; ++run) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      const rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      ArmEmergencyClear(out[1], kReset);
      // The console thread, writing frame after frame as fast as they go.
      std::thread([fd = out[1]] {
        OutputQueue queue;
        for (int frame = 1;; ++frame) {
          queue.Append(FrameBytes(frame, 4096));
          queue.WriteSome(fd);
        }
      }).detach();
      usleep(5000);
      raise(SIGSEGV);
      std::_Exit(0);
    }
    close(out[1]);
    std::string seen;
    char buffer[65536];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    ASSERT_TRUE(seen.ends_with(kReset)) << "run " << run << ": frame bytes after the give-back: ..."
                                        << seen.substr(seen.size() > 40 ? seen.size() - 40 : 0);
  }
}

}  // namespace
}  // namespace talmorven::console
