/*
 * Compares the whole refusal line, prefix and newline included, for each kind of terminal error
 * with the text expected. One table holds the errors and the expected lines, and one loop runs
 * them all.
 */
#include "app/terminal_refusal.h"

#include <gtest/gtest.h>

#include <string>

namespace talmorven::app {
namespace {

TEST(TerminalRefusal, NamesTheTypeEscapedAndWhatItLacks) {
  using console::TerminalError;
  using console::UnusableType;
  // The flag `utf8` says whether well-formed characters beyond ASCII may stand in the line as they
  // are.
  struct Case {
    TerminalError error;
    bool utf8;
    std::string line;
  };
  // An empty type name gets a message of its own, and an error made from plain text shows that
  // text after the prefix. With the flag true, the bytes C2 9B still come out as hex, being the
  // control U+009B, while C3 A9 passes; with it false, C3 A9 becomes hex too.
  const Case cases[] = {
      {TerminalError(UnusableType{"dumb", "cup", "cursor addressing"}), true,
       "talmorven: cannot use terminal type 'dumb': its terminfo entry has no cup (cursor addressing)\n"},
      {TerminalError(UnusableType{"no-such-terminal", {}, {}}), true,
       "talmorven: cannot use terminal type 'no-such-terminal': no terminfo entry describes it\n"},
      {TerminalError(UnusableType{"", {}, {}}), true, "talmorven: no terminal type: TERM is not set, or empty\n"},
      {TerminalError(UnusableType{"\x1b]2;PWNED\a\x1b[2J", {}, {}}), true,
       "talmorven: cannot use terminal type '\\x1b]2;PWNED\\x07\\x1b[2J': no terminfo entry describes it\n"},
      {TerminalError(UnusableType{"t\xc2\x9b" "2J\xc3\xa9", "clear", "screen clearing"}), true,
       "talmorven: cannot use terminal type 't\\xc2\\x9b2J\xc3\xa9': its terminfo entry has no clear (screen clearing)\n"},
      {TerminalError(UnusableType{"t\xc3\xa9", {}, {}}), false, "talmorven: cannot use terminal type 't\\xc3\\xa9': no terminfo entry describes it\n"},
      {TerminalError("cannot read the terminal's modes"), true, "talmorven: cannot read the terminal's modes\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalRefusalText(c.error, c.utf8), c.line);
}

}  // namespace
}  // namespace talmorven::app
