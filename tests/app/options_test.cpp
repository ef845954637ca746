#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/exit_status.h"

namespace talmorven::app {
namespace {

using Action = Command::Action;

std::variant<Command, UsageError> Parse(std::vector<const char*> args) { return ParseCommandLine(args); }

std::string Joined(const std::vector<const char*>& args) {
  std::string text;
  for (const char* arg : args) text += std::string(text.empty() ? "" : " ") + arg;
  return "[" + text + "]";
}

TEST(CommandLine, TakesEachOptionInItsForms) {
  struct Case {
    std::vector<const char*> args;
    Command expected;
  };
  const Case cases[] = {
      {{}, {Action::kRun, 0}},
      {{"-h"}, {Action::kHelp, 0}},
      {{"--help"}, {Action::kHelp, 0}},
      {{"-V"}, {Action::kVersion, 0}},
      {{"--version"}, {Action::kVersion, 0}},
      {{"-n", "16"}, {Action::kDrawings, 16}},
      {{"-n16"}, {Action::kDrawings, 16}},
      {{"--drawings", "2693"}, {Action::kDrawings, 2693}},
      {{"--drawings=12493"}, {Action::kDrawings, 12493}},
      {{"-n", "1"}, {Action::kDrawings, 1}},
      {{"-n", "9223372036854775807"}, {Action::kDrawings, kMaxDrawings}},
      {{"-n", "007"}, {Action::kDrawings, 7}},
      {{"-n", "5", "--drawings", "6"}, {Action::kDrawings, 6}},  // the last one counts
      {{"--"}, {Action::kRun, 0}},
      {{"-n", "5", "--"}, {Action::kDrawings, 5}},
      // --help and --version act as they come; what follows goes unread.
      {{"--help", "--no-such-option"}, {Action::kHelp, 0}},
      {{"-n", "5", "--version", "stray"}, {Action::kVersion, 0}},
      {{"--version", "--help"}, {Action::kVersion, 0}},
      {{"-hV"}, {Action::kHelp, 0}},
      {{"-hx"}, {Action::kHelp, 0}},
      {{"-Vn5"}, {Action::kVersion, 0}},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << Joined(c.args) << ": " << std::get<UsageError>(parsed).problem;
    EXPECT_EQ(std::get<Command>(parsed), c.expected) << Joined(c.args);
  }
}

TEST(CommandLine, NamesWhatIsWrongWithEveryOtherCommandLine) {
  const std::string range = "(a whole number from 1 to 9223372036854775807)";
  struct Case {
    std::vector<const char*> args;
    std::string problem;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-xh"}, "unknown option '-x'"},
      {{"--draw", "5"}, "unknown option '--draw'"},  // no abbreviations
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"---help"}, "unknown option '---help'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "-h"}, "unexpected argument '-h'"},
      {{"-n", "5", "6"}, "unexpected argument '6'"},
      {{"-n"}, "option '-n' needs a value"},
      {{"--drawings"}, "option '--drawings' needs a value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--drawings="}, "invalid number of drawings '' " + range},
      {{"-n", "0"}, "invalid number of drawings '0' " + range},
      {{"-n", "-5"}, "invalid number of drawings '-5' " + range},
      {{"-n", "+5"}, "invalid number of drawings '+5' " + range},
      {{"-n", "1.5"}, "invalid number of drawings '1.5' " + range},
      {{"-n", "1e3"}, "invalid number of drawings '1e3' " + range},
      {{"-n", " 5"}, "invalid number of drawings ' 5' " + range},
      {{"-n", "5 "}, "invalid number of drawings '5 ' " + range},
      {{"-n", "0x10"}, "invalid number of drawings '0x10' " + range},
      {{"-n", "ten"}, "invalid number of drawings 'ten' " + range},
      {{"-n", "9223372036854775808"}, "invalid number of drawings '9223372036854775808' " + range},
      {{"-n", "18446744073709551616"}, "invalid number of drawings '18446744073709551616' " + range},
      {{"-n=5"}, "invalid number of drawings '=5' " + range},
      {{"-n", "5", "--bogus", "--help"}, "unknown option '--bogus'"},
      // Arguments are quoted as they came: the message shows them as outside text.
      {{"-n", "\x1b[2J"}, "invalid number of drawings '\x1b[2J' " + range},
      {{"\abell\n"}, "unexpected argument '\abell\n'"},
      {{"--a\x7f"}, "unknown option '--a\x7f'"},
      {{"-n", "\xc3\xa9"}, "invalid number of drawings '\xc3\xa9' " + range},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << Joined(c.args);
    EXPECT_EQ(std::get<UsageError>(parsed).problem, c.problem) << Joined(c.args);
  }
}

TEST(CommandLine, UsageErrorIsOneLineThenTheHint) {
  EXPECT_EQ(UsageErrorText({"unknown option '-x'"}, true), "talmorven: unknown option '-x'\nTry 'talmorven --help'.\n");
}

// What a usage error quotes reaches the terminal escaped, C1 controls
// included, and multibyte text passes only under a UTF-8 codeset.
TEST(CommandLine, UsageErrorShowsTheArgumentAsOutsideText) {
  struct Case {
    std::vector<const char*> args;
    bool utf8;
    std::string line;
  };
  const Case cases[] = {
      {{"\abell\n"}, true, "unexpected argument '\\x07bell\\x0a'"},
      {{"--\x1b]2;x\a"}, true, "unknown option '--\\x1b]2;x\\x07'"},
      {{"\x9b" "2J"}, true, "unexpected argument '\\x9b2J'"},
      {{"\xc2\x9b" "2J"}, true, "unexpected argument '\\xc2\\x9b2J'"},
      {{"-n", "\xc3\xa9"}, true, "invalid number of drawings '\xc3\xa9' (a whole number from 1 to 9223372036854775807)"},
      {{"-n", "\xc3\xa9"}, false,
       "invalid number of drawings '\\xc3\\xa9' (a whole number from 1 to 9223372036854775807)"},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << Joined(c.args);
    EXPECT_EQ(UsageErrorText(std::get<UsageError>(parsed), c.utf8),
              "talmorven: " + c.line + "\nTry 'talmorven --help'.\n")
        << Joined(c.args) << (c.utf8 ? " under UTF-8" : " under another codeset");
  }
}

TEST(CommandLine, VersionComesFromTheProject) {
  EXPECT_EQ(VersionText(), "talmorven " TALMORVEN_VERSION "\n");
}

TEST(CommandLine, HelpNamesTheOptionsKeysAndEveryExitStatus) {
  const std::string help = HelpText();
  for (const char* text : {"-h, --help", "-V, --version", "-n, --drawings N", "Escape then 1", "Alt+1",
                           "GNOME Terminal", "Fn", "macOS", "NO_COLOR", "F1"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  for (const platform::ExitStatusMeaning& entry : platform::kExitStatuses) {
    const std::string line = "\n  " + std::to_string(entry.status) + " ";
    EXPECT_NE(help.find(line), std::string::npos) << entry.status;
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace talmorven::app
