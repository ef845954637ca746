// The options the program takes, in one table the parser and the help text
// both read, and how a long option's name, perhaps shortened, finds its entry.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/options.h"
#include "sim/numbers.h"

namespace talmorven::app {

enum class OptionKind { kHelp, kVersion, kDrawings, kJson, kRate, kSeed, kNumbers };

// The whole numbers an option's value, or each number in it, may be: from
// `least` to `most`.
struct Limits {
  std::int64_t least;
  std::int64_t most;
};

// The limits as the help and the usage errors write them: "least to most".
std::string LimitsText(const Limits& limits);

// Where an option's help line writes its limits.
inline constexpr std::string_view kLimitsMark = "{limits}";

// The limits of the number an option of this kind takes, or of each number
// in its list; none for one that takes no number.
constexpr std::optional<Limits> LimitsOf(OptionKind kind) {
  switch (kind) {
    case OptionKind::kDrawings: return Limits{1, static_cast<std::int64_t>(kMaxDrawings)};
    case OptionKind::kRate: return Limits{1, static_cast<std::int64_t>(kMaxRate)};
    case OptionKind::kSeed:
      return Limits{std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    case OptionKind::kNumbers: {  // the numbers a drawing draws
      constexpr auto kLowest = static_cast<std::int64_t>(sim::kOffset);
      return Limits{kLowest, kLowest + static_cast<std::int64_t>(sim::kRangeSize) - 1};
    }
    case OptionKind::kHelp:
    case OptionKind::kVersion:
    case OptionKind::kJson: break;
  }
  return std::nullopt;
}

// One option: its short name ('\0' for none) and long name, the name of its
// value (empty when it takes none), what it asks for, and its help line,
// which writes the limits of its kind where kLimitsMark stands.
struct Option {
  char shortName;
  std::string_view longName;
  std::string_view valueName;
  OptionKind kind;
  std::string_view help;
};

inline constexpr std::array<Option, 7> kOptions{{
    {'h', "help", "", OptionKind::kHelp, "show this help and exit"},
    {'V', "version", "", OptionKind::kVersion, "show the version and licence and exit"},
    {'n', "drawings", "N", OptionKind::kDrawings,
     "print the screen after drawing N without a terminal and\n"
     "exit; worked out from the cycle the drawings fall into,\n"
     "not run to (N from {limits})"},
    {'\0', "json", "", OptionKind::kJson,
     "with --drawings: print the screen's values as one line of\n"
     "JSON instead of the screen"},
    {'r', "rate", "N", OptionKind::kRate,
     "at most N drawings a second (N from {limits}): adds\n"
     "a pause between drawings, where the run otherwise never\n"
     "pauses; not with --drawings"},
    {'s', "seed", "S", OptionKind::kSeed,
     "seed the drawings with S (S from {limits}, 0 unless\n"
     "given): a seed of its own gives another player's\n"
     "combination and other drawings, the same each time"},
    {'p', "numbers", "LIST", OptionKind::kNumbers,
     "play your own six numbers, LIST like 4,8,15,16,23,42 (all\n"
     "different, {limits}, any order) instead of the first pick;\n"
     "the drawings stay those of the seed"},
}};

// A help line names its limits where its kind has them, and only there.
static_assert([] {
  for (const Option& option : kOptions) {
    if ((option.help.find(kLimitsMark) != std::string_view::npos) != LimitsOf(option.kind).has_value()) return false;
  }
  return true;
}());

// What a long option's name, or a prefix of it, names in `options`: the
// option itself (exact, or the one name it begins), or every name it begins
// when there are several, or nothing at all.
struct LongMatch {
  const Option* option = nullptr;
  std::vector<std::string_view> candidates;  // when ambiguous: the names it begins, in table order
};
LongMatch MatchLong(std::span<const Option> options, std::string_view name);

// Reads the arguments against the options of a table, as ParseCommandLine
// does against kOptions.
std::variant<Command, UsageError> ParseWith(std::span<const Option> options, std::span<const char* const> args);

}  // namespace talmorven::app
