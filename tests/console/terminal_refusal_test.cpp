/*
 * Checks the line printed when a terminal is refused, and the test of whether two descriptors lead
 * to one terminal. The first part turns hand-built errors into text and compares it whole, prefix
 * and newline included. The second opens real pseudo-terminals, since a device's identity comes
 * from the system, and sets them against a pipe, /dev/null and an invalid descriptor.
 */
#include "console/terminal_refusal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <cstring>
#include <string>

namespace talmorven::console {
namespace {

TEST(TerminalRefusal, NamesTheTypeEscapedAndWhy) {
  using Reason = UnusableType::Reason;
  struct Case {
    TerminalError error;
    // Decides what happens to bytes above ASCII: with true, c3 a9 (é) passes through, with false
    // it becomes \xc3\xa9. The control character c2 9b is escaped even with true, because a
    // terminal may take it as the start of a control sequence.
    bool utf8;
    std::string line;
  };
  // Each UnusableType gives the type, the reason, the capability and its meaning, the entry's path
  // and an errno; a case fills in just what its sentence needs. An empty type with kNoEntry gets
  // its own sentence about TERM, and an error built from plain text gains only the prefix and
  // newline.
  const Case cases[] = {
      {TerminalError(UnusableType{"dumb", Reason::kLacksCapability, "cup", "cursor addressing", {}, 0}), true,
       "talmorven: cannot use terminal type 'dumb': its terminfo entry has no cup (cursor addressing)\n"},
      {TerminalError(UnusableType{"odd", Reason::kUnexpandable, "cup", "cursor addressing", {}, 0}), true,
       "talmorven: cannot use terminal type 'odd': its terminfo entry's cup (cursor addressing) cannot be expanded\n"},
      {TerminalError(UnusableType{"no-such-terminal", Reason::kNoEntry, {}, {}, {}, 0}), true,
       "talmorven: cannot use terminal type 'no-such-terminal': no terminfo entry describes it\n"},
      {TerminalError(UnusableType{"lpr", Reason::kHardCopyOrGeneric, {}, {}, {}, 0}), true,
       "talmorven: terminal type 'lpr' is a hard-copy or generic type\n"},
      {TerminalError(UnusableType{"xterm", Reason::kUnreadableEntry, {}, {}, "/usr/share/terminfo/x/xterm", EMFILE}),
       true,
       "talmorven: cannot use terminal type 'xterm': cannot open its terminfo entry /usr/share/terminfo/x/xterm: " +
           std::string(std::strerror(EMFILE)) + "\n"},
      {TerminalError(UnusableType{"xterm", Reason::kCorruptEntry, {}, {}, "/home/u/.terminfo/x/xterm\x1b[2J", 0}), true,
       "talmorven: cannot use terminal type 'xterm': its terminfo entry /home/u/.terminfo/x/xterm\\x1b[2J is corrupt "
       "or cut short\n"},
      {TerminalError(UnusableType{"t\x1b[2J", Reason::kUnreadableEntry, {}, {}, "/tmp/t/t\x1b[2J", ELOOP}), true,
       "talmorven: cannot use terminal type 't\\x1b[2J': cannot open its terminfo entry /tmp/t/t\\x1b[2J: " +
           std::string(std::strerror(ELOOP)) + "\n"},
      {TerminalError(UnusableType{"", Reason::kNoEntry, {}, {}, {}, 0}), true,
       "talmorven: no terminal type: TERM is not set, or empty\n"},
      {TerminalError(UnusableType{"\x1b]2;PWNED\a\x1b[2J", Reason::kNoEntry, {}, {}, {}, 0}), true,
       "talmorven: cannot use terminal type '\\x1b]2;PWNED\\x07\\x1b[2J': no terminfo entry describes it\n"},
      {TerminalError(UnusableType{"\x1b[2J", Reason::kHardCopyOrGeneric, {}, {}, {}, 0}), true,
       "talmorven: terminal type '\\x1b[2J' is a hard-copy or generic type\n"},
      {TerminalError(UnusableType{"t\xc2\x9b" "2J\xc3\xa9", Reason::kLacksCapability, "clear", "screen clearing", {}, 0}),
       true,
       "talmorven: cannot use terminal type 't\\xc2\\x9b2J\xc3\xa9': its terminfo entry has no clear (screen clearing)\n"},
      {TerminalError(UnusableType{"t\xc3\xa9", Reason::kNoEntry, {}, {}, {}, 0}), false,
       "talmorven: cannot use terminal type 't\\xc3\\xa9': no terminfo entry describes it\n"},
      {TerminalError("cannot read the terminal's modes"), true, "talmorven: cannot read the terminal's modes\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalRefusalText(c.error, c.utf8), c.line);
}

// A terminal's far end, opened as a program's standard streams would be.
class TerminalEnd {
 public:
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  TerminalEnd() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
    // The far end can be opened only after grantpt and unlockpt; if a step fails, slave_ stays
    // negative and the test's ASSERT_GE stops it.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~TerminalEnd() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // A copy would close the same two descriptors a second time.
  TerminalEnd(const TerminalEnd&) = delete;
  TerminalEnd& operator=(const TerminalEnd&) = delete;

  // Still owned by this object, whereas the caller must close what Reopen returns.
  int Fd() const { return slave_; }
  // The same terminal opened again, as another descriptor would be.
  int Reopen() const { return open(ptsname(master_), O_RDWR | O_NOCTTY); }

 private:
  int master_;
  int slave_ = -1;
};

TEST(SameTerminal, OnlyOneTerminalDeviceHoweverItIsOpened) {
  const TerminalEnd one;
  const TerminalEnd other;
  ASSERT_GE(one.Fd(), 0);
  ASSERT_GE(other.Fd(), 0);
  const int again = one.Reopen();
  // The copy shares the open file of one.Fd(), while the reopened descriptor has its own; both
  // must count as the same terminal.
  const int copy = dup(one.Fd());
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const int null = open("/dev/null", O_RDWR);
  EXPECT_TRUE(SameTerminal(one.Fd(), one.Fd()));
  EXPECT_TRUE(SameTerminal(one.Fd(), copy));
  EXPECT_TRUE(SameTerminal(again, one.Fd()));
  EXPECT_FALSE(SameTerminal(one.Fd(), other.Fd()));
  EXPECT_FALSE(SameTerminal(other.Fd(), one.Fd()));
  EXPECT_FALSE(SameTerminal(one.Fd(), pipeEnds[1]));
  EXPECT_FALSE(SameTerminal(pipeEnds[0], one.Fd()));
  EXPECT_FALSE(SameTerminal(null, null)) << "a device, but no terminal";
  // An invalid descriptor gives false rather than an error.
  EXPECT_FALSE(SameTerminal(-1, one.Fd()));
  // The descriptors of one and other are left out, as their destructors close them.
  for (const int fd : {again, copy, pipeEnds[0], pipeEnds[1], null}) close(fd);
}

}  // namespace
}  // namespace talmorven::console
