// Fuzzes the console's expansion of terminfo's parameterised strings, with
// tiparm as the oracle. The first nine bytes are the parameters (signed),
// the rest the format, up to its first NUL as tiparm reads it. Every format
// is expanded (the sanitizers watch every read); tiparm is asked only where
// it is defined and the expansion's header does not say the two part: a
// format without 's' or 'l' (tiparm reads a number as an address there),
// without a ten-digit constant (the smallest number divided by -1 traps),
// and without printf's flags and precision, which tiparm hands to printf in
// whatever order they come (the tests' table has them in order). Both then
// expand it after "%p9%Pz", which names a parameter: without one, tiparm
// pushes them all for the format (termcap's habit), and ours does not.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int error = 0;
  return setupterm("xterm", -1, &error) == OK ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParameterValues values{};
  if (size < values.size()) return 0;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int8_t>(data[i]);
  std::string_view format(reinterpret_cast<const char*>(data + values.size()), size - values.size());
  format = format.substr(0, format.find('\0'));
  const std::string owned = "%p9%Pz" + std::string(format);  // no longer than it: a read past it is caught
  std::array<char, talmorven::console::kLongestExpansion> buffer;
  const auto ours = talmorven::console::ExpandParameters(owned, values, buffer);
  if (!Asked(format)) return 0;
  static const std::string zeroStatics = ZeroStatics();
  tiparm(zeroStatics.c_str());
  const char* theirs = tiparm(owned.c_str(), values[0], values[1], values[2], values[3], values[4], values[5],
                              values[6], values[7], values[8]);
  if (theirs == nullptr || !ours) return 0;  // too long for ours, or refused by tiparm
  const std::string_view expected = theirs;
  // tiparm's string ends at a %c of 256 or 512, where ours sends 0x80.
  const bool endedAtZero = ours->size() > expected.size() && ours->substr(0, expected.size()) == expected &&
                           (*ours)[expected.size()] == '\x80';
  if (*ours != expected && !endedAtZero) std::abort();
  return 0;
}
