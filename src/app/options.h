// The command line: what the program is asked to do, read from the options
// it takes, and the texts it answers --help and --version with.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace talmorven::app {

// The largest drawing --drawings takes: 2^63 - 1.
inline constexpr std::uint64_t kMaxDrawings = std::numeric_limits<std::int64_t>::max();

// What the command line asks for.
struct Command {
  enum class Action { kRun, kHelp, kVersion, kDrawings };
  Action action = Action::kRun;
  std::uint64_t drawings = 0;  // with kDrawings: the drawing to stop after, 1 to kMaxDrawings
  friend bool operator==(const Command&, const Command&) = default;
};

// A command line the program does not take, with what is wrong in it. The
// problem quotes arguments as they came: it is shown through ShowOutsideText.
struct UsageError {
  std::string problem;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

// Reads the arguments after the program's name. --help and --version act at
// once, as they come; any argument after them goes unread.
std::variant<Command, UsageError> ParseCommandLine(std::span<const char* const> args);

// The two lines a usage error prints on standard error, the problem shown as
// outside text for a locale whose codeset is UTF-8 or not (`utf8`).
std::string UsageErrorText(const UsageError& error, bool utf8);

// What --help prints: what the program does, its options, keys and exit statuses.
std::string HelpText();

// What --version prints.
std::string VersionText();

}  // namespace talmorven::app
