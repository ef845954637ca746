#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "app/option_table.h"
#include "base/outside_text.h"
#include "base/program_name.h"
#include "platform/exit_status.h"

namespace talmorven::app {

namespace {

using Action = Command::Action;

const Option* FindShort(std::span<const Option> options, char name) {
  for (const Option& option : options) {
    if (option.shortName != '\0' && option.shortName == name) return &option;
  }
  return nullptr;
}

// The character `text` starts with: a whole UTF-8 character, else one byte,
// which the message then shows by the outside-text rule.
std::string_view Character(std::string_view text) {
  return text.substr(0, std::max<std::size_t>(1, base::Utf8CharacterLength(text)));
}

// The number a value names, if it is a whole number from `least` to `most`
// (neither below 0), digits alone.
std::optional<std::uint64_t> WholeNumber(std::string_view value, std::uint64_t least, std::uint64_t most) {
  std::uint64_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (error != std::errc() || stop != end || number < least || number > most) return std::nullopt;
  return number;
}

// The number a value names within `limits`, which are not below 0.
std::optional<std::uint64_t> WholeNumber(std::string_view value, const Limits& limits) {
  return WholeNumber(value, static_cast<std::uint64_t>(limits.least), static_cast<std::uint64_t>(limits.most));
}

// The seed a value names, if it is a whole number within `limits`, which
// hold 0: the digits of one from 0 up, or a minus and those of one from 1 up.
std::optional<std::int16_t> SeedNumber(std::string_view value, const Limits& limits) {
  if (value.starts_with('-')) {
    const auto size = WholeNumber(value.substr(1), 1, static_cast<std::uint64_t>(-limits.least));
    if (!size) return std::nullopt;
    return static_cast<std::int16_t>(-static_cast<std::int32_t>(*size));
  }
  const auto size = WholeNumber(value, 0, static_cast<std::uint64_t>(limits.most));
  if (!size) return std::nullopt;
  return static_cast<std::int16_t>(*size);
}

// The player's numbers a list names, sorted, or what is wrong with it: six
// whole numbers within `limits`, all different, separated by commas.
std::variant<sim::Combination, std::string> NumbersList(std::string_view list, const Limits& limits) {
  std::vector<std::uint64_t> numbers;
  for (std::size_t from = 0;;) {
    const std::size_t comma = list.find(',', from);
    const std::string_view entry = list.substr(from, comma == std::string_view::npos ? comma : comma - from);
    if (entry.empty()) return "entry " + std::to_string(numbers.size() + 1) + " is empty";
    const auto number = WholeNumber(entry, limits);
    // Appended piece by piece: g++ -O3 warns of an overlapping copy in `"'" + std::string(...)`.
    if (!number) {
      return std::string("'").append(entry).append("' is not a whole number from ").append(LimitsText(limits));
    }
    if (std::find(numbers.begin(), numbers.end(), *number) != numbers.end()) {
      return std::to_string(*number) + " is given twice";
    }
    numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  sim::Combination chosen{};
  if (numbers.size() != chosen.size()) return std::to_string(numbers.size()) + " numbers, where six are needed";
  std::sort(numbers.begin(), numbers.end());
  std::copy(numbers.begin(), numbers.end(), chosen.begin());
  return chosen;
}

// The names of an ambiguous prefix's options, as a usage error lists them.
std::string Possibilities(const std::vector<std::string_view>& names) {
  std::string text;
  for (const std::string_view name : names) text += " '--" + std::string(name) + "'";
  return text;
}

class Parser {
 public:
  Parser(std::span<const Option> options, std::span<const char* const> args) : options_(options), args_(args) {}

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
    return Checked();
  }

 private:
  using Outcome = std::optional<std::variant<Command, UsageError>>;

  static UsageError Error(const std::string& problem) { return UsageError{problem}; }

  // The command once every argument is read, if its options go together.
  std::variant<Command, UsageError> Checked() const {
    if (command_.json && command_.action != Action::kDrawings) return Error("option '--json' needs --drawings");
    if (command_.rate != 0 && command_.action == Action::kDrawings) {
      return Error("option '--rate' does not go with --drawings");
    }
    return command_;
  }

  // "--name" or "--name=value", the name perhaps shortened.
  Outcome TakeLong(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const LongMatch match = MatchLong(options_, name);
    const std::string typed = "--" + std::string(name);
    if (!match.candidates.empty()) {
      return Error("option '" + typed + "' is ambiguous; possibilities:" + Possibilities(match.candidates));
    }
    if (match.option == nullptr) return Error("unknown option '" + typed + "'");
    const Option* option = match.option;
    const std::string shown = "--" + std::string(option->longName);
    if (equals == std::string_view::npos) return Take(*option, shown, std::nullopt);
    if (option->valueName.empty()) return Error("option '" + shown + "' takes no value");
    return Take(*option, shown, text.substr(equals + 1));
  }

  // "-x", several at once as "-hV", or one with its value attached as "-n5".
  Outcome TakeShorts(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const Option* option = FindShort(options_, letters[i]);
      if (option == nullptr) return Error("unknown option '-" + std::string(Character(letters.substr(i))) + "'");
      const std::string shown = std::string("-") + letters[i];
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
    switch (option.kind) {
      case OptionKind::kHelp: return Command{Action::kHelp};
      case OptionKind::kVersion: return Command{Action::kVersion};
      case OptionKind::kJson: command_.json = true; break;
      case OptionKind::kDrawings:
        command_.action = Action::kDrawings;
        return TakeNumber(*value, "number of drawings", *LimitsOf(option.kind), command_.drawings);
      case OptionKind::kRate: return TakeNumber(*value, "rate", *LimitsOf(option.kind), command_.rate);
      case OptionKind::kSeed: return TakeSeed(*value, *LimitsOf(option.kind));
      case OptionKind::kNumbers: return TakeNumbers(*value, *LimitsOf(option.kind));
    }
    return std::nullopt;
  }

  // Keeps the number a value names in `into`, or names what is wrong with it.
  Outcome TakeNumber(std::string_view value, const char* what, const Limits& limits, std::uint64_t& into) {
    const auto number = WholeNumber(value, limits);
    if (!number) {
      return Error("invalid " + std::string(what) + " '" + std::string(value) + "' (a whole number from " +
                   LimitsText(limits) + ")");
    }
    into = *number;
    return std::nullopt;
  }

  // Keeps the seed a value names, or names what is wrong with it.
  Outcome TakeSeed(std::string_view value, const Limits& limits) {
    const auto seed = SeedNumber(value, limits);
    if (!seed) {
      return Error("invalid seed '" + std::string(value) + "' (a whole number from " + LimitsText(limits) + ")");
    }
    command_.game.seed = *seed;
    return std::nullopt;
  }

  // Keeps the numbers a list names, or names what is wrong with it.
  Outcome TakeNumbers(std::string_view value, const Limits& limits) {
    auto numbers = NumbersList(value, limits);
    if (const auto* problem = std::get_if<std::string>(&numbers)) {
      return Error("invalid numbers '" + std::string(value) + "': " + *problem + " (six different whole numbers from " +
                   LimitsText(limits) + ", separated by commas)");
    }
    command_.game.selected = std::get<sim::Combination>(numbers);
    return std::nullopt;
  }

  std::span<const Option> options_;
  std::span<const char* const> args_;
  std::size_t next_ = 0;
  Command command_;
};

}  // namespace

std::variant<Command, UsageError> ParseCommandLine(std::span<const char* const> args) {
  return ParseWith(kOptions, args);
}

std::variant<Command, UsageError> ParseWith(std::span<const Option> options, std::span<const char* const> args) {
  return Parser(options, args).Parse();
}

std::string UsageErrorText(const UsageError& error, bool utf8) {
  return std::string(base::kMessagePrefix) + base::ShowOutsideText(error.problem, utf8) + "\nTry '" + std::string(base::kProgram) +
         " --help'.\n";
}

std::string LimitsText(const Limits& limits) {
  return std::to_string(limits.least) + " to " + std::to_string(limits.most);
}

LongMatch MatchLong(std::span<const Option> options, std::string_view name) {
  LongMatch match;
  if (name.empty()) return match;
  for (const Option& option : options) {
    if (option.longName == name) return {&option, {}};
    if (!option.longName.starts_with(name)) continue;
    match.option = &option;
    match.candidates.push_back(option.longName);
  }
  if (match.candidates.size() > 1) {
    match.option = nullptr;
  } else {
    match.candidates.clear();
  }
  return match;
}

}  // namespace talmorven::app
