#include "app/options.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/exit_status.h"
#include "screen/text_screen.h"

namespace talmorven::app {

namespace {

// The run-time error the screen raises ends with the status the list gives it.
static_assert(screen::kIllegalFunctionCallCode == platform::exit_status::kRunTimeError);

using Action = Command::Action;

// One option: its short and long name, the name of its value (empty when it
// takes none), what it asks for, and its line in the help text.
struct Option {
  char shortName;
  std::string_view longName;
  std::string_view valueName;
  Action action;
  std::string_view help;
};

constexpr std::array<Option, 3> kOptions{{
    {'h', "help", "", Action::kHelp, "show this help and exit"},
    {'V', "version", "", Action::kVersion, "show the version and exit"},
    {'n', "drawings", "N", Action::kDrawings,
     "print the screen after drawing N without a terminal and\n"
     "exit; worked out from the cycle the drawings fall into,\n"
     "not run to (N from 1 to 9223372036854775807)"},
}};

constexpr std::string_view kProgram = "talmorven";

constexpr std::string_view kAbout =
    "Usage: talmorven [OPTION]...\n"
    "Simulates a six-from-forty-nine lottery on a full-screen 40-column display:\n"
    "draws the player's combination, then draws combination after combination as\n"
    "fast as the machine allows and counts the drawings with 3, 4, 5 and 6 hits,\n"
    "until you end the run. Needs a terminal of at least 40 x 25, except with\n"
    "--drawings.\n";

constexpr std::string_view kKeys =
    "Keys:\n"
    "  F1                ends the run (also with Shift, Ctrl or Alt)\n"
    "  Escape then 1     within a second, ends the run as F1 does, for terminals\n"
    "                    where F1 does not reach the program (GNOME Terminal\n"
    "                    keeps it for its help; laptop keyboards that need Fn;\n"
    "                    macOS); many terminals send Alt+1 as these same two\n"
    "                    keys, so Alt+1 ends the run too\n"
    "  other keys        nothing while the drawings run; Ctrl+C never ends it\n";

constexpr std::string_view kEnvironment =
    "Environment:\n"
    "  NO_COLOR          when set and not empty, the screen shows without colours\n"
    "  TERM              the kind of terminal\n";

// Where descriptions start, and the width of an exit status column.
constexpr int kOptionColumn = 20;
constexpr int kStatusColumn = 9;

// The option with this long name, if there is one.
const Option* FindLong(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.longName == name) return &option;
  }
  return nullptr;
}

// The option with this short name, if there is one.
const Option* FindShort(char name) {
  for (const Option& option : kOptions) {
    if (option.shortName == name) return &option;
  }
  return nullptr;
}

// The drawing count a value names, if it is a whole number from 1 to kMaxDrawings.
std::optional<std::uint64_t> DrawingCount(std::string_view value) {
  std::uint64_t count = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, count);
  if (error != std::errc() || stop != end || count < 1 || count > kMaxDrawings) return std::nullopt;
  return count;
}

// The text with control characters shown as \xNN: an argument echoed in a
// message must not move the cursor, clear the screen or ring the bell.
std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  }
  return shown;
}

// Walks the arguments, taking each option and its value.
class Parser {
 public:
  explicit Parser(std::span<const char* const> args) : args_(args) {}

  // Reads the arguments in order, up to the first that decides the outcome.
  std::variant<Command, UsageError> Parse() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < args_.size();) {
      const std::string_view arg = args_[next_++];
      if (!optionsEnded && arg == "--") {
        optionsEnded = true;
      } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        return Error("unexpected argument '" + std::string(arg) + "'");
      } else if (arg[1] == '-') {
        if (const auto done = TakeLong(arg.substr(2))) return *done;
      } else {
        if (const auto done = TakeShorts(arg.substr(1))) return *done;
      }
    }
    return command_;
  }

 private:
  using Outcome = std::optional<std::variant<Command, UsageError>>;

  static UsageError Error(const std::string& problem) { return UsageError{Printable(problem)}; }

  // "--name" or "--name=value".
  Outcome TakeLong(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const Option* option = FindLong(name);
    const std::string shown = "--" + std::string(name);
    if (option == nullptr) return Error("unknown option '" + shown + "'");
    if (equals == std::string_view::npos) return Take(*option, shown, std::nullopt);
    if (option->valueName.empty()) return Error("option '" + shown + "' takes no value");
    return Take(*option, shown, text.substr(equals + 1));
  }

  // "-x", several at once as "-hV", or one with its value attached as "-n5".
  Outcome TakeShorts(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const Option* option = FindShort(letters[i]);
      const std::string shown = std::string("-") + letters[i];
      if (option == nullptr) return Error("unknown option '" + shown + "'");
      if (option->valueName.empty()) {
        if (auto done = Take(*option, shown, std::nullopt)) return done;
        continue;
      }
      const std::string_view rest = letters.substr(i + 1);
      return Take(*option, shown, rest.empty() ? std::nullopt : std::optional(rest));
    }
    return std::nullopt;
  }

  // Acts on one option; `value` is what came attached to it, if anything.
  Outcome Take(const Option& option, const std::string& shown, std::optional<std::string_view> value) {
    if (!option.valueName.empty() && !value) {
      if (next_ == args_.size()) return Error("option '" + shown + "' needs a value");
      value = args_[next_++];
    }
    if (option.action != Action::kDrawings) return Command{option.action, 0};
    const auto count = DrawingCount(*value);
    if (!count) {
      return Error("invalid number of drawings '" + std::string(*value) + "' (a whole number from 1 to " +
                   std::to_string(kMaxDrawings) + ")");
    }
    command_ = Command{Action::kDrawings, *count};
    return std::nullopt;
  }

  std::span<const char* const> args_;
  std::size_t next_ = 0;
  Command command_;
};

// Appends `text` with every line but the first indented to the option column.
void AppendIndented(std::string& out, std::string_view text) {
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    out += text.substr(start, end - start);
    out += '\n';
    if (end == std::string_view::npos) return;
    out.append(kOptionColumn, ' ');
    start = end + 1;
  }
}

// The options section, from the table.
std::string OptionsText() {
  std::string text = "Options:\n";
  for (const Option& option : kOptions) {
    std::string names = std::string("  -") + option.shortName + ", --" + std::string(option.longName);
    if (!option.valueName.empty()) {
      names += ' ';
      names += option.valueName;
    }
    names.resize(kOptionColumn, ' ');
    text += names;
    AppendIndented(text, option.help);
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
    text += entry.meaning;
    text += '\n';
  }
  text += "  128+N  ended by another signal N\n";
  return text;
}

}  // namespace

std::variant<Command, UsageError> ParseCommandLine(std::span<const char* const> args) {
  return Parser(args).Parse();
}

std::string UsageErrorText(const UsageError& error) {
  return std::string(kProgram) + ": " + error.problem + "\nTry '" + std::string(kProgram) + " --help'.\n";
}

std::string HelpText() {
  return std::string(kAbout) + "\n" + OptionsText() + "\n" + std::string(kKeys) + "\n" + std::string(kEnvironment) +
         "\n" + ExitStatusText();
}

std::string VersionText() { return std::string(kProgram) + " " TALMORVEN_VERSION "\n"; }

}  // namespace talmorven::app
