// The command line: what the program is asked to do, read from the options
// it takes, and the texts it answers --help and --version with.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "sim/game.h"

namespace talmorven::app {

// The largest drawing --drawings takes: 2^63 - 1.
inline constexpr std::uint64_t kMaxDrawings = std::numeric_limits<std::int64_t>::max();
// The most drawings a second --rate takes.
inline constexpr std::uint64_t kMaxRate = 1'000'000'000;

struct Command {
  enum class Action { kRun, kHelp, kVersion, kDrawings };
  Action action = Action::kRun;
  std::uint64_t drawings = 0;  // with kDrawings: the drawing to stop after, 1 to kMaxDrawings
  bool json = false;           // with kDrawings: the screen's values as JSON instead of the screen
  std::uint64_t rate = 0;      // with kRun: at most this many drawings a second, 1 to kMaxRate; 0: no limit
  sim::Game game{};            // with kRun and kDrawings: the seed and the player's numbers
  friend bool operator==(const Command&, const Command&) = default;
};

// A command line the program does not take, with what is wrong in it. The
// problem quotes arguments as they came: it is shown through ShowOutsideText.
struct UsageError {
  std::string problem;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

// Reads the arguments after the program's name. --help and --version act at
// once, as they come; any argument after them goes unread. A long option may
// be shortened to any prefix that names it alone.
std::variant<Command, UsageError> ParseCommandLine(std::span<const char* const> args);

// The two lines a usage error prints on standard error, the problem shown as
// outside text for a locale whose codeset is UTF-8 or not (`utf8`).
std::string UsageErrorText(const UsageError& error, bool utf8);

// What --help prints: what the program does, its options, keys, environment
// and exit statuses, and where the manual is.
std::string HelpText();

// What --version prints: the version, the copyright, the licence and where
// its text is installed, and the absence of warranty.
std::string VersionText();

}  // namespace talmorven::app
