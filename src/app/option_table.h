// The options the program takes, in one table the parser and the help text
// both read, and how a long option's name, perhaps shortened, finds its entry.
#pragma once

#include <array>
#include <variant>
#include <span>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace talmorven::app {

// What an option asks for.
enum class OptionKind { kHelp, kVersion, kDrawings, kJson, kRate, kSeed, kNumbers };

// One option: its short name ('\0' for none) and long name, the name of its
// value (empty when it takes none), what it asks for, and its help line.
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
     "not run to (N from 1 to 9223372036854775807)"},
    {'\0', "json", "", OptionKind::kJson,
     "with --drawings: print the screen's values as one line of\n"
     "JSON instead of the screen"},
    {'r', "rate", "N", OptionKind::kRate,
     "at most N drawings a second (N from 1 to 1000000000): adds\n"
     "a pause between drawings, where the run otherwise never\n"
     "pauses; not with --drawings"},
    {'s', "seed", "S", OptionKind::kSeed,
     "seed the drawings with S (S from -32768 to 32767, 0 unless\n"
     "given): a seed of its own gives another player's\n"
     "combination and other drawings, the same each time"},
    {'p', "numbers", "LIST", OptionKind::kNumbers,
     "play your own six numbers, LIST like 4,8,15,16,23,42 (all\n"
     "different, 1 to 49, any order) instead of the first pick;\n"
     "the drawings stay those of the seed"},
}};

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
