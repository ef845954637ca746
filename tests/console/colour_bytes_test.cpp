// The bytes each terminal type gets for the screen's brown background and a
// yellow heading, read from the console itself drawing on a pseudo-terminal.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>

#include "support/openpty.h"

namespace {

struct Drawing {
  std::string output;
  int status = -1;
};

// Runs the colour probe on a fresh 25 x 80 pseudo-terminal under `term`,
// with COLORTERM and STY as given (null: unset) and NO_COLOR unset.
Drawing DrawOn(const char* term, const char* colourTerm, const char* sty) {
  int master = -1;
  const pid_t child = talmorven::testing::ForkOnPty(master);
  if (child == 0) {
    for (const char* name : {"COLORTERM", "STY", "NO_COLOR", "TERMINFO"}) unsetenv(name);
    setenv("TERM", term, 1);
    if (colourTerm != nullptr) setenv("COLORTERM", colourTerm, 1);
    if (sty != nullptr) setenv("STY", sty, 1);
    execl(TALMORVEN_COLOUR_PROBE, TALMORVEN_COLOUR_PROBE, nullptr);
    _exit(127);
  }
  Drawing run;
  if (child < 0) return run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the probe has closed its side
    }
  }
  close(master);
  waitpid(child, &run.status, 0);
  return run;
}

// The attribute escapes sent just before `text`, in one string.
std::string EscapesBefore(const std::string& output, const std::string& text) {
  std::smatch found;
  const std::regex escapes("((\x1b\\[[0-9;:]*m)+)" + text);
  return std::regex_search(output, found, escapes) ? found[1].str() : "";
}

TEST(ColourBytes, BrownAndYellowByTerminalType) {
  struct Case {
    const char* term;
    const char* colourTerm;
    const char* sty;
    std::string heading;  // the escapes before the yellow heading on brown
    std::string number;   // before black on brown
  };
  const char* screen = "4242.pts-1.host";
  for (const Case& c : {
           // Eight colours: black on colour 3, the heading underlined, never bold;
           // the number beside it has the underline taken off, and the colours sent again.
           Case{"xterm", nullptr, nullptr, "\x1b[0;4m\x1b[30m\x1b[43m", "\x1b[0m\x1b[30m\x1b[43m"},
           Case{"xterm-256color", nullptr, nullptr, "\x1b[38;5;227m\x1b[48;5;130m", "\x1b[38;5;16m\x1b[48;5;130m"},
           // The semicolon form, with the classic values exact: the writer builds it itself.
           Case{"xterm-256color", "truecolor", nullptr, "\x1b[38;2;255;255;85m\x1b[48;2;170;85;0m",
                "\x1b[38;2;0;0;0m\x1b[48;2;170;85;0m"},
           Case{"xterm-256color", "truecolor", screen, "\x1b[38;5;227m\x1b[48;5;130m", "\x1b[38;5;16m\x1b[48;5;130m"},
           Case{"gnome-256color", "truecolor", nullptr, "\x1b[38;2;255;255;85m\x1b[48;2;170;85;0m",
                "\x1b[38;2;0;0;0m\x1b[48;2;170;85;0m"},  // no -direct sibling needed
           Case{"xterm-direct", nullptr, nullptr, "\x1b[38:2::255:255:85m\x1b[48:2::170:85:0m",
                "\x1b[38:2::0:1:0m\x1b[48:2::170:85:0m"},
           Case{"xterm-direct", "truecolor", nullptr, "\x1b[38:2::255:255:85m\x1b[48:2::170:85:0m",
                "\x1b[38:2::0:1:0m\x1b[48:2::170:85:0m"},  // a -direct type keeps its own form
           Case{"vte-direct", nullptr, nullptr, "\x1b[38;2;255;255;85m\x1b[48;2;170;85;0m",
                "\x1b[38;2;0;1;0m\x1b[48;2;170;85;0m"},
       }) {
    const std::string what = std::string(c.term) + (c.colourTerm ? " COLORTERM" : "") + (c.sty ? " STY" : "");
    const Drawing run = DrawOn(c.term, c.colourTerm, c.sty);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << what << ": " << run.status;
    EXPECT_EQ(EscapesBefore(run.output, "H"), c.heading) << what;
    EXPECT_EQ(EscapesBefore(run.output, "N"), c.number) << what;
    // Brown as the index 130 read as RGB (navy) must never go out.
    EXPECT_EQ(run.output.find("0:0:130"), std::string::npos) << what;
    EXPECT_EQ(run.output.find(";0;0;130"), std::string::npos) << what;
    // Nor does the program change the terminal's palette (initc, OSC 4, OSC 104).
    EXPECT_EQ(run.output.find("\x1b]"), std::string::npos) << what;
  }
}

// The headings are underlined under eight colours, but not where the type
// cannot underline in colour: the Linux console shows underline as a colour
// of its own, which would undo the contrast the rule keeps.
TEST(ColourBytes, UnderlineOnlyWhereTheTypeShowsItInColour) {
  const std::regex underline("\x1b\\[([0-9]*;)*4(;[0-9]*)*m");  // an SGR with 4 among its parameters
  for (const auto& [term, underlined] : {std::pair{"xterm", true}, std::pair{"linux", false}}) {
    const Drawing run = DrawOn(term, "truecolor", nullptr);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << term << ": " << run.status;
    EXPECT_EQ(std::regex_search(run.output, underline), underlined) << term;
    // Black on colour 3; under xterm the heading's underline is taken off first.
    const std::string number = underlined ? "\x1b[0m\x1b[30m\x1b[43m" : "\x1b[30m\x1b[43m";
    EXPECT_EQ(EscapesBefore(run.output, "N"), number) << term << ": black on colour 3";
  }
}

}  // namespace
