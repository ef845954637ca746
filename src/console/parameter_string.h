// terminfo's parameterised strings (cup, sgr, setaf...) expanded by the
// program itself, into the caller's buffer: no allocation, no state kept
// between calls, nothing that can end the process. The language is
// terminfo(5)'s, and where that is silent the result is tinfo's, except:
// - %c of a value whose low byte is 0 sends 0x80, as tinfo does for 0
//   itself (tinfo ends its string there for 256, 512...);
// - a string without %p does not get its parameters pushed for it (tinfo's
//   termcap habit): its pops find an empty stack, as any underflow, and get 0;
// - static variables (%PA...) start at 0 in each expansion, as dynamic ones
//   do: no string the console sends sets one that another reads;
// - a printf flag after the width or precision, or a second '.', makes a
//   conversion that prints nothing (tinfo hands it to printf as it is);
// - the smallest number divided by -1 is itself, with remainder 0, where
//   tinfo takes a SIGFPE.
// %s and %l are refused: the console passes numbers only, and tinfo would
// read a number as an address there.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talmorven::console {

// %p1 to %p9; those a caller leaves out are 0.
using ParameterValues = std::array<int, 9>;

// Room enough for any expansion a terminal type's entry makes; a longer one
// is refused.
inline constexpr std::size_t kLongestExpansion = 512;

// The bytes of `format` expanded with `values`, written to the start of `out`
// and viewed there, padding ("$<5>") and all; none if the format reads text
// (%s, %l) or its expansion does not fit.
std::optional<std::string_view> ExpandParameters(std::string_view format, const ParameterValues& values,
                                                 std::span<char> out);

// The expansion as the strings kept from set-up are: padding left out;
// empty if it cannot be expanded. Throws std::bad_alloc.
std::string ExpandWithoutPadding(std::string_view format, const ParameterValues& values);

}  // namespace talmorven::console
