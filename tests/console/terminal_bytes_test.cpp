// The bytes each terminal type gets from the console's own writer on a
// pseudo-terminal: the first frame, a one-cell change, a resize and the
// give-back, from the probe that takes the terminal and goes through them.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "support/openpty.h"

namespace talmorven::console {
namespace {

struct Steps {
  std::array<std::string, 4> bytes;  // first frame, one cell, resize, give-back
  int status = -1;
};

// Reads the terminal until the probe says its step is done on `said`.
std::string ReadStep(int master, int said) {
  std::string bytes;
  std::array<char, 65536> buffer{};
  for (bool done = false; !done;) {
    std::array<pollfd, 2> fds{{{master, POLLIN, 0}, {said, POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), 5000) <= 0) break;
    if ((fds[0].revents & POLLIN) != 0) {
      const ssize_t got = read(master, buffer.data(), buffer.size());
      if (got > 0) bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t got = read(said, buffer.data(), 5);
      done = got <= 0 || std::string(buffer.data(), static_cast<std::size_t>(got)) == "step\n";
    }
  }
  return bytes + testing::ReadAvailable(master);
}

// Runs the probe on a 25 x 80 pseudo-terminal under `term` and `colourTerm`
// (null: unset), which grows to 30 x 100 before the resize.
Steps RunSteps(const char* term, const char* colourTerm) {
  Steps steps;
  int said[2];
  if (pipe(said) != 0) return steps;
  int master = -1;
  const pid_t child = testing::ForkOnPty(master);
  if (child == 0) {
    dup2(said[1], STDERR_FILENO);
    for (const char* name : {"COLORTERM", "STY", "NO_COLOR", "TERMINFO", "LINES", "COLUMNS", "ESCDELAY"}) unsetenv(name);
    setenv("TERM", term, 1);
    if (colourTerm != nullptr) setenv("COLORTERM", colourTerm, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(TALMORVEN_BYTES_PROBE, TALMORVEN_BYTES_PROBE, nullptr);
    _exit(127);
  }
  close(said[1]);
  for (std::size_t step = 0; step < steps.bytes.size() && child > 0; ++step) {
    steps.bytes[step] = ReadStep(master, said[0]);
    if (step == 1) {
      winsize grown{};
      grown.ws_row = 30;
      grown.ws_col = 100;
      ioctl(master, TIOCSWINSZ, &grown);
    }
    if (step + 1 < steps.bytes.size()) [[maybe_unused]] const ssize_t sent = write(master, "n", 1);
  }
  close(said[0]);
  if (child > 0) waitpid(child, &steps.status, 0);
  close(master);
  return steps;
}

std::string At(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// The bytes without bce, where only written blanks show the brown: the
// surround's rows of a terminal `width` wide, the screen's 40 columns beside
// it on rows `top` to `top` + 24 (1-based, as cup counts).
std::string Surround(int rows, int width, int top) {
  const int side = (width - 40) / 2;
  std::string bytes;
  for (int row = 1; row <= rows; ++row) {
    if (row > 1) bytes += At(row, 1);
    if (row < top || row > top + 24) {
      bytes += std::string(static_cast<std::size_t>(width), ' ');
    } else {
      bytes += std::string(static_cast<std::size_t>(side), ' ') + "\x1b[" + std::to_string(side + 41) + "G" +
               std::string(static_cast<std::size_t>(side), ' ');
    }
  }
  return bytes;
}

// The screen's blank rows from `from` to `to`, from column `left`.
std::string ScreenRows(int from, int to, int left) {
  std::string bytes;
  for (int row = from; row <= to; ++row) bytes += At(row, left) + std::string(40, ' ');
  return bytes;
}

TEST(TerminalBytes, EachTypeGetsItsOwnStringsForEachStep) {
  struct Case {
    const char* term;
    const char* colourTerm;
    std::string first;     // from the start: the alternate screen, keypad on, the first frame
    std::string oneCell;   // black Q on brown at row 5, column 3 of a 40-column screen centred in 80
    std::string resized;   // the repaint on 30 x 100: the screen centred anew at row 2, column 30
    std::string giveBack;  // sgr0, cnorm, rmkx, rmcup
  };
  // The screen and its border are brown: where bce lets it, the clear paints
  // them and only the heading H and the number Q are written.
  const std::string xtermTake = "\x1b[?1049h\x1b[22;0;0t\x1b[?1h\x1b=";
  const std::string xtermBack = "\x1b(B\x1b[0m\x1b[?12l\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t";
  const std::string brown256 = "\x1b[38;5;130m\x1b[48;5;130m";
  const std::string heading256 = "\x1b[38;5;227m\x1b[48;5;130mH";
  const std::string number256 = "\x1b[38;5;16m\x1b[48;5;130mQ";
  const std::string brownRgb = "\x1b[38;2;170;85;0m\x1b[48;2;170;85;0m";
  const std::string headingRgb = "\x1b[38;2;255;255;85m\x1b[48;2;170;85;0mH";
  const std::string numberRgb = "\x1b[38;2;0;0;0m\x1b[48;2;170;85;0mQ";
  const std::string brownColon = "\x1b[38:2::170:85:0m\x1b[48:2::170:85:0m";
  const std::string headingColon = "\x1b[38:2::255:255:85m\x1b[48:2::170:85:0mH";
  const std::string numberColon = "\x1b[38:2::0:1:0m\x1b[48:2::170:85:0mQ";
  // Eight colours: the heading is black underlined, the number black.
  const std::string heading8 = "\x1b(B\x1b[0;4m\x1b[30m\x1b[43mH";
  const std::string number8 = "\x1b(B\x1b[0m\x1b[30m\x1b[43mQ";
  const std::string xtermClear = "\x1b(B\x1b[0m";
  const std::string tmuxClear = "\x1b[0m\x0f\x1b[39;49m\x1b[H\x1b[J" + brown256;
  const std::string linuxClear = "\x1b[0;10m\x0f\x1b[33m\x1b[43m\x1b[H\x1b[J";
  const std::string linuxNumber = "\x1b[0;10m\x0f\x1b[30m\x1b[43m";
  for (const Case& c : {
           Case{"xterm-256color", nullptr,
                xtermTake + xtermClear + brown256 + "\x1b[H\x1b[2J\x1b[2;31H" + heading256 + "\x1b[?25l",
                "\x1b[6;24H" + number256,
                xtermClear + brown256 + "\x1b[H\x1b[2J\x1b[4;41H" + heading256 + "\x1b[8;34H" + number256, xtermBack},
           Case{"xterm-256color", "truecolor",
                xtermTake + xtermClear + brownRgb + "\x1b[H\x1b[2J\x1b[2;31H" + headingRgb + "\x1b[?25l",
                "\x1b[6;24H" + numberRgb,
                xtermClear + brownRgb + "\x1b[H\x1b[2J\x1b[4;41H" + headingRgb + "\x1b[8;34H" + numberRgb, xtermBack},
           // After the first frame the pen is the heading's underline, which the number resets.
           Case{"xterm", nullptr, xtermTake + xtermClear + "\x1b[33m\x1b[43m\x1b[H\x1b[2J\x1b[2;31H" + heading8 + "\x1b[?25l",
                "\x1b[6;24H" + number8,
                xtermClear + "\x1b[33m\x1b[43m\x1b[H\x1b[2J\x1b[4;41H" + heading8 + "\x1b[8;34H" + number8, xtermBack},
           Case{"xterm-direct", nullptr,
                xtermTake + xtermClear + brownColon + "\x1b[H\x1b[2J\x1b[2;31H" + headingColon + "\x1b[?25l",
                "\x1b[6;24H" + numberColon,
                xtermClear + brownColon + "\x1b[H\x1b[2J\x1b[4;41H" + headingColon + "\x1b[8;34H" + numberColon,
                xtermBack},
           // No bce: the clear leaves the terminal's own colours, and the brown is written.
           Case{"tmux-256color", nullptr,
                "\x1b[?1049h\x1b[?1h\x1b=" + tmuxClear + Surround(25, 80, 1) + ScreenRows(1, 1, 21) + At(2, 21) +
                    std::string(10, ' ') + heading256 + std::string(29, ' ') + ScreenRows(3, 25, 21) + "\x1b[?25l",
                "\x1b[6;24H" + number256,
                tmuxClear + Surround(30, 100, 3) + ScreenRows(3, 3, 31) + At(4, 31) + std::string(10, ' ') + heading256 +
                    std::string(29, ' ') + ScreenRows(5, 7, 31) + At(8, 31) + std::string(3, ' ') + number256 +
                    std::string(36, ' ') + ScreenRows(9, 27, 31),
                "\x1b[0m\x0f\x1b[34h\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l"},
           // No alternate screen and no keypad mode on the Linux console; no underline in colour.
           Case{"linux", nullptr, linuxClear + "\x1b[2;31H" + linuxNumber + "H\x1b[?25l\x1b[?1c",
                "\x1b[6;24H" + linuxNumber + "Q",
                linuxClear + "\x1b[4;41H" + linuxNumber + "H\x1b[8;34H" + linuxNumber + "Q",
                "\x1b[0;10m\x0f\x1b[?25h\x1b[?0c"},
           // Without colour the brown is the terminal's own, the heading bold and the number
           // reversed; vt100's padding is stripped, and it cannot hide the cursor.
           Case{"vt100", nullptr, "\x1b[?1h\x1b=\x1b[0m\x0f\x1b[H\x1b[J\x1b[2;31H\x1b[0;1m\x0fH", "\x1b[6;24H\x1b[0;7m\x0fQ",
                "\x1b[0m\x0f\x1b[H\x1b[J\x1b[4;41H\x1b[0;1m\x0fH\x1b[8;34H\x1b[0;7m\x0fQ", "\x1b[0m\x0f\x1b[?1l\x1b>"},
           Case{"xterm-mono", nullptr, "\x1b" "7\x1b[?47h\x1b[?1h\x1b=\x1b[m\x1b[H\x1b[2J\x1b[2;31H\x1b[m\x1b[1mH",
                "\x1b[6;24H\x1b[m\x1b[7mQ", "\x1b[m\x1b[H\x1b[2J\x1b[4;41H\x1b[m\x1b[1mH\x1b[8;34H\x1b[m\x1b[7mQ",
                "\x1b[m\x1b[?1l\x1b>\x1b[2J\x1b[?47l\x1b" "8"},
       }) {
    SCOPED_TRACE(std::string(c.term) + (c.colourTerm != nullptr ? " COLORTERM" : ""));
    const Steps steps = RunSteps(c.term, c.colourTerm);
    ASSERT_TRUE(WIFEXITED(steps.status) && WEXITSTATUS(steps.status) == 0) << steps.status;
    const auto& [first, oneCell, resized, givenBack] = steps.bytes;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(oneCell, c.oneCell);
    EXPECT_EQ(resized, c.resized);
    EXPECT_EQ(givenBack, c.giveBack);
    for (const std::string& bytes : steps.bytes) EXPECT_EQ(bytes.find("$<"), std::string::npos) << "padding sent";
  }
}

#ifdef TALMORVEN_MEMORY_PROBE
TEST(TerminalMemory, NothingAllocatedSteadilyAndAFrameWithoutMemoryLeavesNoBytes) {
  int master = -1;
  const pid_t child = testing::ForkOnPty(master);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(TALMORVEN_MEMORY_PROBE, TALMORVEN_MEMORY_PROBE, nullptr);
    _exit(127);
  }
  ASSERT_GT(child, 0);
  std::string seen;
  std::array<char, 65536> buffer{};
  for (ssize_t got; (got = read(master, buffer.data(), buffer.size())) > 0;) {
    seen.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_NE(WEXITSTATUS(status), 2) << "the steady run allocated";
  EXPECT_NE(WEXITSTATUS(status), 3) << "bytes of a frame without memory stayed queued";
  EXPECT_NE(WEXITSTATUS(status), 4) << "not the frame after the borne number lost threw";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The last frame drawn is whole (its cell, then the cursor), and the give-back follows it.
  EXPECT_TRUE(seen.ends_with("T\x1b[1;21H\x1b(B\x1b[0m\x1b[?12l\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t"))
      << seen.substr(seen.size() > 80 ? seen.size() - 80 : 0);
}
#endif

}  // namespace
}  // namespace talmorven::console
