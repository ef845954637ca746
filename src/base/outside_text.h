// Text that came from outside the program (arguments, TERM, anything else a
// message quotes), made safe to show on a terminal: shown, never acted on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmorven::base {

// `text` as a message may show it: C0 controls, DEL and every byte that is
// not part of a printable character as \xNN. Where the locale's codeset is
// UTF-8 (`utf8`), well-formed UTF-8 characters pass as they are, except the
// C1 controls U+0080 to U+009F, which a terminal in 8-bit mode would act on:
// they are shown byte by byte. Under any other codeset, what the locale reads
// as a printable character (mbrtowc, iswprint) passes: in C, only ASCII.
std::string ShowOutsideText(std::string_view text, bool utf8);

// The length of the well-formed UTF-8 character of two bytes or more that
// `text` starts with; 0 if it starts with none.
std::size_t Utf8CharacterLength(std::string_view text);

// Whether the codeset of the locale's character type is UTF-8.
bool Utf8Locale();

}  // namespace talmorven::base
