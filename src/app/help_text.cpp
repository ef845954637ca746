// The texts --help and --version answer with.
#include <string>
#include <string_view>

#include "app/option_table.h"
#include "base/program_name.h"
#include "app/options.h"
#include "platform/exit_status.h"

namespace talmorven::app {

namespace {

constexpr std::string_view kAbout =
    "Usage: talmorven [OPTION]...\n"
    "Simulates a six-from-forty-nine lottery on a full-screen 40-column display:\n"
    "draws the player's combination, then draws combination after combination as\n"
    "fast as the machine allows, never pausing unless --rate asks it to, and\n"
    "counts the drawings with 3, 4, 5 and 6 hits, until you end the run or a\n"
    "drawing hits all six numbers: then it shows THE END and waits for a key.\n"
    "The seed decides the player's combination and every drawing; with seed 0,\n"
    "the default, none hits all six. Needs a terminal of at least 40 x 24,\n"
    "except with --drawings.\n";

// The descriptions here and in kEnvironment are aligned by hand to column 20, the same as
// kOptionColumn. Changing that constant moves only the options section, so these texts have to be
// edited along with it.
constexpr std::string_view kKeys =
    "Keys:\n"
    "  F1                ends the run (also with Shift, Ctrl or Alt)\n"
    "  Escape then 1     within a second, ends the run as F1 does, for terminals\n"
    "                    where F1 does not reach the program (GNOME Terminal\n"
    "                    keeps it for its help; laptop keyboards that need Fn;\n"
    "                    macOS); many terminals send Alt+1 as these same two\n"
    "                    keys, so Alt+1 ends the run too\n"
    "  other keys        kept while the drawings run (Ctrl+C never ends it); after\n"
    "                    THE END the oldest ends the wait, as F1 does too\n";

// A label too wide for the column, such as the TERMINFO group, has its description start on the
// next line, the same layout OptionsText gives to long option names.
constexpr std::string_view kEnvironment =
    "Environment:\n"
    "  NO_COLOR          when set and not empty, the screen shows without colours\n"
    "  TERM              the kind of terminal, which gives its keys and colours\n"
    "  COLORTERM         truecolor or 24bit: the exact colours on a 256-colour\n"
    "                    type, through its -direct sibling where it is installed\n"
    "  STY               set inside GNU screen, where COLORTERM is not heeded\n"
    "  ESCDELAY          milliseconds an Escape waits for the rest of a key (100)\n"
    "  LINES, COLUMNS    the size, where the terminal reports none\n"
    "  TERMINFO, HOME, TERMINFO_DIRS\n"
    "                    where terminal descriptions are looked for first, in\n"
    "                    that order (HOME for ~/.terminfo), then the system's\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                    the character set of the messages and the screen\n";

constexpr std::string_view kManual = "The manual has the details: man talmorven\n";

constexpr std::string_view kCopyright =
    "Copyright (C) 2026 the talmorven developers\n"
    "Licence MIT <https://spdx.org/licenses/MIT.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Where descriptions start, and the width of an exit status column.
constexpr int kOptionColumn = 20;
// The 128+N line in ExitStatusText has this width written into its literal: two blanks, five
// characters and two blanks make 9. Change both together.
constexpr int kStatusColumn = 9;

// Appends `text` with every line but the first indented to `column`.
void AppendIndented(std::string& out, std::string_view text, int column) {
  // The caller has already written the label that fills the first line's column, so only later
  // lines are indented: "a\nb" with column 9 adds "a", a newline, nine blanks, "b" and a newline.
  // The text should not end in a newline itself, or a line of bare indentation follows.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // On the last line `end` is npos; the count is then larger than what remains, and substr cuts
    // it to the rest of the text.
    out += text.substr(start, end - start);
    out += '\n';
    if (end == std::string_view::npos) return;
    out.append(column, ' ');
    start = end + 1;
  }
}

// An option's names as the help shows them: "-n, --drawings N", or "    --json" without a short one.
std::string Names(const Option& option) {
  // The six blanks are as wide as "  -n, ", so the long names line up whether or not there is a
  // short one.
  std::string names = option.shortName != '\0' ? std::string("  -") + option.shortName + ", " : "      ";
  // Appended piece by piece: g++ -O3 warns of an overlapping copy in `" " + std::string(...)`.
  names.append("--").append(option.longName);
  if (!option.valueName.empty()) names.append(" ").append(option.valueName);
  return names;
}

// An option's help with its limits written in.
std::string HelpOf(const Option& option) {
  std::string help(option.help);
  if (const auto limits = LimitsOf(option.kind)) {
    // Replaces the first mark only, and replace would throw if there were none; the static_assert
    // beside kOptions guarantees one wherever the kind has limits. For the seed, the mark becomes
    // "-32768 to 32767".
    help.replace(help.find(kLimitsMark), kLimitsMark.size(), LimitsText(*limits));
  }
  return help;
}

// The options section, from the table.
std::string OptionsText() {
  std::string text = "Options:\n";
  for (const Option& option : kOptions) {
    std::string names = Names(option);
    // Names that reach the description's column have it start on the next line.
    if (names.size() >= kOptionColumn) {
      // "  -p, --numbers LIST" is exactly 20 characters, which leaves no blank before the
      // description, so it gets a line to itself. "  -n, --drawings N" is 18 and stays on the same
      // line.
      text += names;
      text += '\n';
      names.clear();
    }
    // Pads short names up to the column. After the branch above `names` is empty, so this makes a
    // full 20 blanks to stand before the description.
    names.resize(kOptionColumn, ' ');
    text += names;
    AppendIndented(text, HelpOf(option), kOptionColumn);
  }
  return text;
}

// The exit status section, from the platform's list.
std::string ExitStatusText() {
  std::string text = "Exit status:\n";
  for (const platform::ExitStatusMeaning& entry : platform::kExitStatuses) {
    std::string status = "  ";
    status += std::to_string(entry.status);
    status.resize(kStatusColumn, ' ');
    text += status;
    AppendIndented(text, entry.meaning, kStatusColumn);
  }
  // Written by hand because it stands for a range of statuses, not one number from the platform's
  // list.
  text += "  128+N  ended by another signal N\n";
  return text;
}

}  // namespace

// Each section ends with its own newline, so the one added between sections shows as a blank line.
// A new section should end the same way.
std::string HelpText() {
  return std::string(kAbout) + "\n" + OptionsText() + "\n" + std::string(kKeys) + "\n" + std::string(kEnvironment) +
         "\n" + ExitStatusText() + "\n" + std::string(kManual);
}

// TALMORVEN_VERSION has to expand to a string literal, since it is joined to the literals on
// either side of it at compile time.
std::string VersionText() { return std::string(base::kProgram) + " " TALMORVEN_VERSION "\n" + std::string(kCopyright); }

}  // namespace talmorven::app
