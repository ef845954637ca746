/*
 * Checks the command line from raw arguments to the text the user sees. Most tests are tables:
 * each row's arguments go through ParseCommandLine, and the variant that comes back must hold
 * either the expected Command or a UsageError with the expected wording. Errors keep the
 * argument's raw bytes, and UsageErrorText later adds the program's name, the escapes and the
 * hint. Prefix matching is also tried on a small made-up option table, through MatchLong and
 * ParseWith. The last tests compare the help and version texts with the limits, options and exit
 * statuses they have to state.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/option_table.h"
#include "platform/exit_status.h"

namespace talmorven::app {
namespace {

using Action = Command::Action;

// The list holds the arguments alone, without the program's name before them: an empty list stands
// for a bare call and is expected to give a plain run.
std::variant<Command, UsageError> Parse(std::vector<const char*> args) { return ParseCommandLine(args); }

// Shows a row's arguments in a failure message: {"-n", "5"} becomes "[-n 5]", and an empty list
// "[]", which would otherwise leave nothing to see.
std::string Joined(const std::vector<const char*>& args) {
  std::string text;
  // The space goes in only once there is text before it. It is made a std::string first because
  // two plain char pointers cannot be added.
  for (const char* arg : args) text += std::string(text.empty() ? "" : " ") + arg;
  return "[" + text + "]";
}

// Arguments are read from left to right, and so are the letters within one short group: "-hx"
// gives the help because h acts before x is looked at, while "-xh" in the next test fails on x.
TEST(CommandLine, TakesEachOptionInItsForms) {
  struct Case {
    std::vector<const char*> args;
    // Filled in the order action, drawings, json, rate. A row that stops early leaves the later
    // members at their defaults, so the comparison also shows that an option not given changed
    // nothing.
    Command expected;
  };
  // Where help or version wins, the expected command carries nothing over from the options read
  // before it: "-n 5 --version stray" has 0 drawings, and "--rate 5 -V" has no rate.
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
      // --json goes with --drawings, before or after it; --rate with the full-screen run.
      {{"--drawings", "7", "--json"}, {Action::kDrawings, 7, true}},
      {{"--json", "-n7"}, {Action::kDrawings, 7, true}},
      {{"-r", "1"}, {Action::kRun, 0, false, 1}},
      {{"-r1000000000"}, {Action::kRun, 0, false, kMaxRate}},
      {{"--rate", "60"}, {Action::kRun, 0, false, 60}},
      {{"--rate=60", "--rate", "5"}, {Action::kRun, 0, false, 5}},
      {{"--json", "--help"}, {Action::kHelp, 0}},  // acts at once: nothing left to check
      {{"--rate", "5", "-V"}, {Action::kVersion, 0}},
      // Any prefix that names one option alone, down to one letter; the value as for the full name.
      {{"--draw", "16"}, {Action::kDrawings, 16}},
      {{"--d=16"}, {Action::kDrawings, 16}},
      {{"--drawing", "16", "--js"}, {Action::kDrawings, 16, true}},
      {{"--vers"}, {Action::kVersion, 0}},
      {{"--v"}, {Action::kVersion, 0}},
      {{"--he"}, {Action::kHelp, 0}},
      {{"--ra", "9"}, {Action::kRun, 0, false, 9}},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    // std::get<UsageError> throws when the variant holds a Command, but the message is built only
    // after the assertion has failed, when the error is what it holds. A failure here leaves the
    // test, so the rows after it do not run.
    ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << Joined(c.args) << ": " << std::get<UsageError>(parsed).problem;
    EXPECT_EQ(std::get<Command>(parsed), c.expected) << Joined(c.args);
  }
}

// The first wrong argument decides the message: "-n 5 --bogus --help" names --bogus and does not
// get as far as the help. Whether the options go together is judged after the last argument, which
// is why "--json" alone is an error but "--json --help" is not.
TEST(CommandLine, NamesWhatIsWrongWithEveryOtherCommandLine) {
  // The limit is written out in digits, not taken from kMaxDrawings, so changing the constant
  // makes these rows fail until the wording is looked at again.
  const std::string range = "(a whole number from 1 to 9223372036854775807)";
  struct Case {
    std::vector<const char*> args;
    // The bare problem, before UsageErrorText puts the program's name in front and the hint after
    // it.
    std::string problem;
  };
  // The two numbers past the limit fail in different ways if the check is weak:
  // 9223372036854775808 is one too many but still fits 64 unsigned bits, while
  // 18446744073709551616 is 2^64 and would wrap to 0. A long option is named without its "=value",
  // whereas for a short one the rest of the argument is the value, so "-n=5" complains about '=5'.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-xh"}, "unknown option '-x'"},
      {{"--drawingsx", "5"}, "unknown option '--drawingsx'"},  // longer than a name is no prefix
      {{"--ratee=5"}, "unknown option '--ratee'"},
      {{"--=5"}, "unknown option '--'"},
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"--H"}, "unknown option '--H'"},
      {{"---help"}, "unknown option '---help'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "-h"}, "unexpected argument '-h'"},
      {{"-n", "5", "6"}, "unexpected argument '6'"},
      {{"-n"}, "option '-n' needs a value"},
      {{"--drawings"}, "option '--drawings' needs a value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--json=1", "-n", "5"}, "option '--json' takes no value"},
      // A shortened name is named in full once it is known.
      {{"--draw"}, "option '--drawings' needs a value"},
      {{"--vers=2"}, "option '--version' takes no value"},
      {{"--json"}, "option '--json' needs --drawings"},
      {{"--json", "--rate", "3"}, "option '--json' needs --drawings"},
      {{"-n", "5", "-r", "3"}, "option '--rate' does not go with --drawings"},
      {{"--rate=3", "--draw=5", "--json"}, "option '--rate' does not go with --drawings"},
      {{"-r"}, "option '-r' needs a value"},
      {{"--rate", "0"}, "invalid rate '0' (a whole number from 1 to 1000000000)"},
      {{"--rate", "1000000001"}, "invalid rate '1000000001' (a whole number from 1 to 1000000000)"},
      {{"-r", "2.5"}, "invalid rate '2.5' (a whole number from 1 to 1000000000)"},
      {{"-r", "-1"}, "invalid rate '-1' (a whole number from 1 to 1000000000)"},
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
      // An unknown short option is named by its whole character, not its first byte.
      {{"-\xc3\xa9"}, "unknown option '-\xc3\xa9'"},
      {{"-\xc3\xa9x"}, "unknown option '-\xc3\xa9'"},
      {{"-\xe2\x82\xac"}, "unknown option '-\xe2\x82\xac'"},
      {{"-\xf0\x9f\x98\x80"}, "unknown option '-\xf0\x9f\x98\x80'"},
      {{"-\xc3"}, "unknown option '-\xc3'"},       // cut short: one byte
      {{"-\xc3x"}, "unknown option '-\xc3'"},
      {{"-\xe9x"}, "unknown option '-\xe9'"},     // Latin-1's e acute: one byte
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    // Stops before std::get<UsageError> below, which would throw if the arguments had been
    // accepted.
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << Joined(c.args);
    EXPECT_EQ(std::get<UsageError>(parsed).problem, c.problem) << Joined(c.args);
  }
}

// A game of its own: the seed and the player's numbers, in every form, alone,
// together and with each other option they go with.
TEST(CommandLine, TakesTheSeedAndTheNumbers) {
  using sim::Combination;
  // The command for a run with nothing but a game of its own. Numbers left at nullopt mean that
  // the command line gave none, which is a different result from any list it could give.
  const auto seeded = [](std::int16_t seed, std::optional<Combination> numbers = std::nullopt) {
    Command command;
    command.game = {.seed = seed, .selected = numbers};
    return command;
  };
  // Adds the other options to a seeded command. It works on its own copy and leaves the game as it
  // is: with(seeded(12), Action::kDrawings, 5, true, 0) is what "-s 12 -n 5 --json" must give.
  const auto with = [](Command command, Action action, std::uint64_t drawings, bool json, std::uint64_t rate) {
    command.action = action;
    command.drawings = drawings;
    command.json = json;
    command.rate = rate;
    return command;
  };
  // In ascending order, since the rows that give the same six numbers shuffled must compare equal
  // to it.
  const Combination own{4, 8, 15, 16, 23, 42};
  struct Case {
    std::vector<const char*> args;
    Command expected;
  };
  // The seed's two ends, -32768 and 32767, are those of the std::int16_t that holds it. In
  // "-s-32768" the minus sign belongs to the value, because a short option takes all the rest of
  // its argument.
  const Case cases[] = {
      {{"-s", "5"}, seeded(5)},
      {{"-s5"}, seeded(5)},
      {{"--seed", "0"}, seeded(0)},
      {{"--seed=-1"}, seeded(-1)},
      {{"-s", "-1"}, seeded(-1)},  // a value that looks like an option is still the seed
      {{"-s-32768"}, seeded(-32768)},
      {{"--seed", "32767"}, seeded(32767)},
      {{"--seed", "007"}, seeded(7)},
      {{"-s", "-007"}, seeded(-7)},
      {{"-s", "3", "--seed", "-4"}, seeded(-4)},  // the last one counts
      {{"--se", "9"}, seeded(9)},
      {{"-p", "4,8,15,16,23,42"}, seeded(0, own)},
      {{"--numbers=42,23,16,15,8,4"}, seeded(0, own)},  // in any order, kept sorted
      {{"-p42,8,16,4,23,15"}, seeded(0, own)},
      {{"--num", "1,2,3,4,5,49"}, seeded(0, Combination{1, 2, 3, 4, 5, 49})},
      {{"-p", "01,02,03,04,05,06"}, seeded(0, Combination{1, 2, 3, 4, 5, 6})},
      {{"-p", "1,2,3,4,5,6", "-p", "4,8,15,16,23,42"}, seeded(0, own)},
      {{"-s", "-3", "-p", "4,8,15,16,23,42"}, seeded(-3, own)},
      {{"-s", "12", "-n", "5", "--json"}, with(seeded(12), Action::kDrawings, 5, true, 0)},
      {{"-p", "4,8,15,16,23,42", "-n", "5"}, with(seeded(0, own), Action::kDrawings, 5, false, 0)},
      {{"--rate", "60", "-s", "1", "-p", "4,8,15,16,23,42"}, with(seeded(1, own), Action::kRun, 0, false, 60)},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << Joined(c.args) << ": " << std::get<UsageError>(parsed).problem;
    EXPECT_EQ(std::get<Command>(parsed), c.expected) << Joined(c.args);
  }
}

// A list is judged entry by entry before its entries are counted. "1,2,,3,4,5,6" has seven entries
// but is reported for the empty third one, and "1;2;3;4;5;6", a single entry without commas, for
// not being a number.
TEST(CommandLine, NamesWhatIsWrongWithASeedOrNumbers) {
  // Both endings begin with the space that follows the quoted value; the range in the earlier test
  // does not, and its rows write that space themselves.
  const std::string seeds = " (a whole number from -32768 to 32767)";
  const std::string lists = " (six different whole numbers from 1 to 49, separated by commas)";
  struct Case {
    std::vector<const char*> args;
    std::string problem;
  };
  // Repeats are found by value and not by spelling, so "05" and "5" are the same number given
  // twice. A minus sign needs a number other than zero after it: '-0' is refused although "-007"
  // is taken as -7. The twenty nines are more than 64 bits hold, so they must be refused without
  // wrapping into the range.
  const Case cases[] = {
      {{"-s"}, "option '-s' needs a value"},
      {{"--seed"}, "option '--seed' needs a value"},
      {{"-s", "-0"}, "invalid seed '-0'" + seeds},
      {{"-s", "+5"}, "invalid seed '+5'" + seeds},
      {{"-s", "32768"}, "invalid seed '32768'" + seeds},
      {{"-s", "-32769"}, "invalid seed '-32769'" + seeds},
      {{"-s", "--5"}, "invalid seed '--5'" + seeds},
      {{"-s", "-"}, "invalid seed '-'" + seeds},
      {{"--seed="}, "invalid seed ''" + seeds},
      {{"-s", "1.0"}, "invalid seed '1.0'" + seeds},
      {{"-s", " 1"}, "invalid seed ' 1'" + seeds},
      {{"-s", "0x10"}, "invalid seed '0x10'" + seeds},
      {{"-s", "99999999999999999999"}, "invalid seed '99999999999999999999'" + seeds},
      {{"-p"}, "option '-p' needs a value"},
      {{"--numbers="}, "invalid numbers '': entry 1 is empty" + lists},
      {{"-p", "1,2,3,4,5"}, "invalid numbers '1,2,3,4,5': 5 numbers, where six are needed" + lists},
      {{"-p", "1,2,3,4,5,6,7"}, "invalid numbers '1,2,3,4,5,6,7': 7 numbers, where six are needed" + lists},
      {{"-p", "1,2,3,4,5,5"}, "invalid numbers '1,2,3,4,5,5': 5 is given twice" + lists},
      {{"-p", "1,2,3,4,05,5"}, "invalid numbers '1,2,3,4,05,5': 5 is given twice" + lists},
      {{"-p", "0,2,3,4,5,6"}, "invalid numbers '0,2,3,4,5,6': '0' is not a whole number from 1 to 49" + lists},
      {{"-p", "1,2,3,4,5,50"}, "invalid numbers '1,2,3,4,5,50': '50' is not a whole number from 1 to 49" + lists},
      {{"-p", "1,2,,3,4,5,6"}, "invalid numbers '1,2,,3,4,5,6': entry 3 is empty" + lists},
      {{"-p", "1,2,3,4,5,6,"}, "invalid numbers '1,2,3,4,5,6,': entry 7 is empty" + lists},
      {{"-p", ",1,2,3,4,5,6"}, "invalid numbers ',1,2,3,4,5,6': entry 1 is empty" + lists},
      {{"-p", "1, 2,3,4,5,6"}, "invalid numbers '1, 2,3,4,5,6': ' 2' is not a whole number from 1 to 49" + lists},
      {{"-p", "1;2;3;4;5;6"}, "invalid numbers '1;2;3;4;5;6': '1;2;3;4;5;6' is not a whole number from 1 to 49" +
                                  lists},
      {{"-p", "-1,2,3,4,5,6"}, "invalid numbers '-1,2,3,4,5,6': '-1' is not a whole number from 1 to 49" + lists},
      {{"-p", "1,2,3,4,5,six"}, "invalid numbers '1,2,3,4,5,six': 'six' is not a whole number from 1 to 49" + lists},
      {{"-s", "1", "--json"}, "option '--json' needs --drawings"},
      {{"-p", "1,2,3,4,5,6", "-s", "x"}, "invalid seed 'x'" + seeds},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    // As in the other tables, the type is checked first so that reading the problem below cannot
    // throw.
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << Joined(c.args);
    EXPECT_EQ(std::get<UsageError>(parsed).problem, c.problem) << Joined(c.args);
  }
}

TEST(CommandLine, UsageErrorIsOneLineThenTheHint) {
  // The second argument says whether the terminal's codeset is UTF-8. It makes no difference to
  // plain ASCII such as this.
  EXPECT_EQ(UsageErrorText({"unknown option '-x'"}, true), "talmorven: unknown option '-x'\nTry 'talmorven --help'.\n");
}

// What a usage error quotes reaches the terminal escaped, C1 controls
// included, and multibyte text passes only under a UTF-8 codeset.
TEST(CommandLine, UsageErrorShowsTheArgumentAsOutsideText) {
  struct Case {
    std::vector<const char*> args;
    bool utf8;
    // The first line as the terminal gets it, without the "talmorven: " before it. A doubled
    // backslash here is one backslash in the output, so '\\x07' stands for four visible
    // characters.
    std::string line;
  };
  // "\x9b" and "2J" are separate literals because a hex escape goes on for as long as hex digits
  // follow, and the 2 would be read into it. The bytes c2 9b are valid UTF-8 for the control
  // character U+009B, so they are escaped even under UTF-8, while c3 a9, a printable letter,
  // passes there.
  const Case cases[] = {
      {{"\abell\n"}, true, "unexpected argument '\\x07bell\\x0a'"},
      {{"--\x1b]2;x\a"}, true, "unknown option '--\\x1b]2;x\\x07'"},
      {{"\x9b" "2J"}, true, "unexpected argument '\\x9b2J'"},
      {{"\xc2\x9b" "2J"}, true, "unexpected argument '\\xc2\\x9b2J'"},
      {{"-n", "\xc3\xa9"}, true, "invalid number of drawings '\xc3\xa9' (a whole number from 1 to 9223372036854775807)"},
      {{"-n", "\xc3\xa9"}, false,
       "invalid number of drawings '\\xc3\\xa9' (a whole number from 1 to 9223372036854775807)"},
      {{"-\xc3\xa9"}, true, "unknown option '-\xc3\xa9'"},
      {{"-\xc3\xa9"}, false, "unknown option '-\\xc3\\xa9'"},
  };
  for (const Case& c : cases) {
    // Parsing is not told the codeset. The same error can therefore be printed either way, as the
    // paired rows with c3 a9 show.
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << Joined(c.args);
    EXPECT_EQ(UsageErrorText(std::get<UsageError>(parsed), c.utf8),
              "talmorven: " + c.line + "\nTry 'talmorven --help'.\n")
        << Joined(c.args) << (c.utf8 ? " under UTF-8" : " under another codeset");
  }
}

// The program's own long names begin with five different letters; a table
// with shared beginnings shows how a prefix chooses.
constexpr std::array<Option, 4> kSharedBeginnings{{
    {'a', "draw", "", OptionKind::kHelp, ""},
    {'b', "drawings", "N", OptionKind::kDrawings, ""},
    {'c', "drop", "", OptionKind::kJson, ""},
    {'d', "version", "", OptionKind::kVersion, ""},
}};

// Covers the three outcomes of a lookup: one option, several candidates, or neither, which the
// parser reports as an unknown option.
TEST(CommandLine, APrefixNamesTheOptionItBeginsAloneOrEveryOneItBegins) {
  const auto& table = kSharedBeginnings;
  struct Case {
    const char* name;
    // Compared by address, so it has to point into the very table that MatchLong is given; an
    // equal entry elsewhere would not do.
    const Option* option;
    // Filled only when the prefix is ambiguous. With a null option, an empty list means that no
    // name matches and a filled one names the choices.
    std::vector<std::string_view> candidates;
  };
  // "dra" leaves out "drop", which parts from the others at its third letter, but "d" takes in all
  // three. The empty name begins each of them and still yields no candidates, which is how "--=5"
  // comes to be unknown and not ambiguous.
  const Case cases[] = {
      {"draw", &table[0], {}},  // a whole name wins over the longer one it begins
      {"drawi", &table[1], {}},
      {"drawings", &table[1], {}},
      {"dro", &table[2], {}},
      {"v", &table[3], {}},
      {"dra", nullptr, {"draw", "drawings"}},
      {"d", nullptr, {"draw", "drawings", "drop"}},
      {"x", nullptr, {}},
      {"", nullptr, {}},
      {"drawingsx", nullptr, {}},
      {"Draw", nullptr, {}},
  };
  for (const Case& c : cases) {
    const LongMatch match = MatchLong(table, c.name);
    EXPECT_EQ(match.option, c.option) << c.name;
    EXPECT_EQ(match.candidates, c.candidates) << c.name;
  }
  // Every prefix of each of the program's names names that option.
  for (const Option& option : kOptions) {
    // Starts at 1 because an empty prefix names nothing, and runs up to the full name. A new
    // option whose long name shares its first letter with another fails here at length 1, as its
    // shortest prefix no longer names one option.
    for (std::size_t length = 1; length <= option.longName.size(); ++length) {
      EXPECT_EQ(MatchLong(kOptions, option.longName.substr(0, length)).option, &option) << option.longName;
    }
  }
}

// ParseWith parses with the table it is handed in place of the program's own, which makes
// ambiguity testable. The message quotes the prefix as typed but without its value: "--d=5" is
// reported as '--d'.
TEST(CommandLine, AnAmbiguousPrefixIsAUsageErrorListingThePossibilities) {
  struct Case {
    std::vector<const char*> args;
    std::variant<Command, UsageError> expected;
  };
  // What an option does comes from its kind in the table and not from its name, so "--draw" gives
  // the help here and "--drawi 3" asks for three drawings.
  const Case cases[] = {
      {{"--dra"}, UsageError{"option '--dra' is ambiguous; possibilities: '--draw' '--drawings'"}},
      {{"--d=5"}, UsageError{"option '--d' is ambiguous; possibilities: '--draw' '--drawings' '--drop'"}},
      {{"--draw"}, Command{Action::kHelp, 0}},
      {{"--drawi", "3"}, Command{Action::kDrawings, 3}},
  };
  // Comparing whole variants checks both which alternative is held and its contents, so results
  // and errors can share one table.
  for (const Case& c : cases) EXPECT_EQ(ParseWith(kSharedBeginnings, c.args), c.expected) << Joined(c.args);
}

// The help writes each option's limits as the parser checks them, and
// leaves no mark of where they go.
TEST(CommandLine, HelpGivesTheLimitsTheParserTakes) {
  const std::string help = HelpText();
  // The limits are spelled out, so the help is held to fixed digits. The rows of the tests above
  // hold the parser to the same ones, from both sides of each limit.
  for (const char* text : {"(N from 1 to 9223372036854775807)", "(N from 1 to 1000000000)",
                           "(S from -32768 to 32767, 0 unless", "different, 1 to 49, any order"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // A brace left over would be a place for a limit that was not filled in. This also means that
  // the help cannot use an opening brace for anything else.
  EXPECT_EQ(help.find('{'), std::string::npos);
  // These two lines take the limits themselves, the seed's lower end here and its upper end in the
  // next.
  EXPECT_TRUE(std::holds_alternative<Command>(Parse({"-n", "9223372036854775807", "-s", "-32768"})));
  EXPECT_TRUE(std::holds_alternative<Command>(Parse({"-r", "1000000000", "-s", "32767", "-p", "1,2,3,4,5,49"})));
}

TEST(CommandLine, VersionNamesTheCopyrightTheLicenceAndNoWarranty) {
  // TALMORVEN_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time. The whole text is compared, line breaks included.
  EXPECT_EQ(VersionText(),
            "talmorven " TALMORVEN_VERSION "\n"
            "Copyright (C) 2026 the talmorven developers\n"
            "Licence MIT <https://spdx.org/licenses/MIT.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(CommandLine, HelpNamesTheOptionsKeysAndEveryExitStatus) {
  const std::string help = HelpText();
  // Some entries pin the layout as well: "--json" must start its line after six spaces, where
  // other options have their short letter, and LIST must end its line.
  for (const char* text : {"-h, --help", "-V, --version", "-n, --drawings N", "\n      --json ", "-r, --rate N",
                           "-s, --seed S", "-p, --numbers LIST\n", "never pausing unless --rate", "Escape then 1",
                           "Alt+1", "GNOME Terminal", "Fn", "macOS", "NO_COLOR", "F1", "THE END"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  for (const platform::ExitStatusMeaning& entry : platform::kExitStatuses) {
    // The line break and indent before the number and the space after it keep a status from being
    // found inside a longer number or in running text.
    const std::string line = "\n  " + std::to_string(entry.status) + " ";
    EXPECT_NE(help.find(line), std::string::npos) << entry.status;
  }
  // A meaning of more than one line goes on under the meanings' column.
  const std::string statuses = help.substr(help.find("Exit status:\n"));
  // The second line is indented by nine columns, as wide as the two spaces, the digit and the six
  // spaces before the first line's text. The search runs from the "Exit status:" heading on, and
  // substr throws if that heading is gone.
  EXPECT_NE(statuses.find("\n  0      F1 or Escape then 1 ended the run, or it came to its end;\n"
                          "         or --help, --version or a --drawings run did its work\n"),
            std::string::npos)
      << statuses;
  // Nothing may follow the pointer to the manual, so text added to the help goes above it.
  EXPECT_TRUE(help.ends_with("\nThe manual has the details: man talmorven\n")) << help;
  std::istringstream lines(help);
  // At most 79 bytes a line, the line break not counted, which fits a terminal of 80 columns. A
  // character outside ASCII would count once for each of its bytes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace talmorven::app
