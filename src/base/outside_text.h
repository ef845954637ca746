// Text that came from outside the program (arguments, TERM, anything else a
// message quotes), made safe to show on a terminal: shown, never acted on.
#pragma once

#include <cstddef>
#include <optional>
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

// The shape of a UTF-8 character of two bytes or more by its first byte: its
// length and the range its second byte must fall in, which keeps out
// overlong forms, surrogates and code points past U+10FFFF; every later byte
// is 0x80 to 0xBF.
struct Utf8Form {
  std::size_t length = 0;
  unsigned char secondLow = 0;
  unsigned char secondHigh = 0;
};
// The form of the characters that start with `lead`; none for a byte that starts none.
std::optional<Utf8Form> Utf8FormOf(unsigned char lead);

// The length of the well-formed UTF-8 character of two bytes or more that
// `text` starts with; 0 if it starts with none.
std::size_t Utf8CharacterLength(std::string_view text);

// Whether the codeset of the locale's character type is UTF-8.
bool Utf8Locale();

}  // namespace talmorven::base
