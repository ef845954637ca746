// Fuzzes the console's expansion of terminfo's parameterised strings, with
// tiparm as the oracle. The first nine bytes are the parameters (signed).
// After them, 0xFF starts a format built from the bytes that follow, each
// choosing an operator in printf's order of flags, width and precision (see
// Generated); any other byte starts the format itself, up to its first NUL
// as tiparm reads it. Every format is expanded (the sanitizers watch every
// read); tiparm is asked only where it is defined and the expansion's
// header does not say the two part: for a format as it came, one without
// 's' or 'l' (tiparm reads a number as an address there), without a
// ten-digit constant (the smallest number divided by -1 traps), and
// without printf's flags and precision, which tiparm hands to printf in
// whatever order they come. Both expand it after "%p9%Pz", which names a
// parameter: without one, tiparm pushes them all for the format (termcap's
// habit), and ours does not.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/parameter_string.h"

#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace {

using talmorven::console::ParameterValues;

bool LongConstant(std::string_view format) {
  std::size_t digits = 0;
  for (const char c : format) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits >= 10) return true;
  }
  return false;
}

bool Asked(std::string_view format) {
  return format.find_first_of("sl#:. ") == std::string_view::npos && !LongConstant(format);
}

std::string ZeroStatics() {
  std::string format;
  for (char name = 'A'; name <= 'Z'; ++name) format += std::string("%{0}%P") + name;
  return format;
}

// A byte of the choices, 0 once they have run out.
class Choices {
 public:
  explicit Choices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Left() const { return at_ < bytes_.size(); }
  unsigned Next() { return Left() ? bytes_[at_++] : 0; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A format of operators that both read alike, flags in printf's order. A
// division's divisor is a constant above 0: the smallest number divided by
// -1 traps in tiparm, and a division by 0 is in the tests' table.
std::string Generated(Choices choices) {
  std::string format;
  constexpr std::string_view kBinary = "+-*/m&|^=<>AO";
  constexpr std::string_view kSimple[] = {"%!", "%~", "%i", "%?", "%t", "%e", "%;", "%c", "%d", "%%"};
  while (choices.Left()) {
    const unsigned choice = choices.Next();
    switch (choice % 8) {
      case 0: {
        const auto c = static_cast<char>(choices.Next());
        if (c != '\0') format += c == '%' ? "%%" : std::string(1, c);
        break;
      }
      case 1:
        format += "%p" + std::string(1, static_cast<char>('1' + choices.Next() % 9));
        break;
      case 2: {
        const unsigned flags = choices.Next();
        const unsigned width = choices.Next();
        const unsigned precision = choices.Next();
        format += '%';
        if ((flags & 1U) != 0) format += (flags & 2U) != 0 ? ":-" : ":";
        if ((flags & 4U) != 0) format += '#';
        if ((flags & 8U) != 0) format += ' ';
        if ((width & 0x80U) != 0) format += ((width & 0x40U) != 0 ? "0" : "") + std::to_string(width & 0x1FU);
        if ((precision & 0x80U) != 0) format += "." + std::to_string(precision & 0x0FU);
        format += "doxXc"[choices.Next() % 5];
        break;
      }
      case 3:
        format += "%{" + std::to_string(choices.Next() * 257 % 100000) + "}";
        break;
      case 4: {
        const unsigned c = choices.Next() % 94 + 33;  // printable, and not the quote's space
        if (c != '\'') format += "%'" + std::string(1, static_cast<char>(c)) + "'";
        break;
      }
      case 5: {
        const unsigned name = choices.Next();
        format += (name & 0x80U) != 0 ? "%P" : "%g";
        format += static_cast<char>(((name & 0x40U) != 0 ? 'a' : 'A') + name % 26);
        break;
      }
      case 6: {
        const char op = kBinary[choices.Next() % kBinary.size()];
        if (op == '/' || op == 'm') format += "%{" + std::to_string(choices.Next() % 9 + 1) + "}";
        format += '%';
        format += op;
        break;
      }
      default:
        format += kSimple[(choice >> 3) % std::size(kSimple)];
        break;
    }
  }
  return format;
}

// Expands `format` with ours (always) and with tiparm (when `asked`) after a
// %p, and stops the run where the two differ.
void Compare(std::string_view format, const ParameterValues& values, bool asked) {
  const std::string owned = "%p9%Pz" + std::string(format);  // no longer than it: a read past it is caught
  std::array<char, talmorven::console::kLongestExpansion> buffer;
  const auto ours = talmorven::console::ExpandParameters(owned, values, buffer);
  if (!asked) return;
  static const std::string zeroStatics = ZeroStatics();
  tiparm(zeroStatics.c_str());
  const char* theirs = tiparm(owned.c_str(), values[0], values[1], values[2], values[3], values[4], values[5],
                              values[6], values[7], values[8]);
  if (theirs == nullptr || !ours) return;  // too long for ours, or refused by tiparm
  const std::string_view expected = theirs;
  // tiparm's string ends at a %c of 256 or 512, where ours sends 0x80.
  const bool endedAtZero = ours->size() > expected.size() && ours->substr(0, expected.size()) == expected &&
                           (*ours)[expected.size()] == '\x80';
  if (*ours != expected && !endedAtZero) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int error = 0;
  return setupterm("xterm", -1, &error) == OK ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParameterValues values{};
  if (size < values.size()) return 0;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int8_t>(data[i]);
  const std::span<const std::uint8_t> rest(data + values.size(), size - values.size());
  if (!rest.empty() && rest[0] == 0xFF) {
    Compare(Generated(Choices(rest.subspan(1))), values, true);
    return 0;
  }
  std::string_view format(reinterpret_cast<const char*>(rest.data()), rest.size());
  format = format.substr(0, format.find('\0'));
  Compare(format, values, Asked(format));
  return 0;
}
