/*
 * Rewrites text one character at a time, so that control bytes come out as visible \xNN.
 * ShowOutsideText asks either the UTF-8 table or the locale how long the character at its position
 * is, and copies that many bytes. A length of 0 makes it handle one byte alone and try again at
 * the next.
 */
#include "base/outside_text.h"

#include <langinfo.h>
#include <strings.h>

#include <array>
#include <cwchar>
#include <cwctype>

namespace talmorven::base {

namespace {

// UTF-8's well-formed sequences by their lead bytes.
struct Utf8Leads {
  unsigned char low, high;
  Utf8Form form;
};

// C0, C1 and F5 to FF match no row, nor does ASCII. E0 80 80, an overlong U+0000, fails because E0
// needs a second byte from A0.
constexpr std::array<Utf8Leads, 8> kUtf8Forms{{
    {0xC2, 0xDF, {2, 0x80, 0xBF}},
    {0xE0, 0xE0, {3, 0xA0, 0xBF}},
    {0xE1, 0xEC, {3, 0x80, 0xBF}},
    {0xED, 0xED, {3, 0x80, 0x9F}},
    {0xEE, 0xEF, {3, 0x80, 0xBF}},
    {0xF0, 0xF0, {4, 0x90, 0xBF}},
    {0xF1, 0xF3, {4, 0x80, 0xBF}},
    {0xF4, 0xF4, {4, 0x80, 0x8F}},
}};

unsigned char ByteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

}  // namespace

std::optional<Utf8Form> Utf8FormOf(unsigned char lead) {
  for (const Utf8Leads& leads : kUtf8Forms) {
    if (lead >= leads.low && lead <= leads.high) return leads.form;
  }
  return std::nullopt;
}

std::size_t Utf8CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::optional<Utf8Form> form = Utf8FormOf(ByteAt(text, 0));
  // The size is checked before later bytes are read: E2 82 at the end of the text gives 0, as E2
  // needs three.
  if (!form || text.size() < form->length) return 0;
  const unsigned char second = ByteAt(text, 1);
  if (second < form->secondLow || second > form->secondHigh) return 0;
  for (std::size_t i = 2; i < form->length; ++i) {
    if (ByteAt(text, i) < 0x80 || ByteAt(text, i) > 0xBF) return 0;
  }
  return form->length;
}

namespace {

// The length of the printable character of the locale's character set that
// `text` starts with, 0 if it starts with none.
std::size_t LocaleLength(std::string_view text) {
  std::mbstate_t state{};
  wchar_t character = 0;
  const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
  // For invalid or cut-off input mbrtowc returns -1 or -2 as a size_t, larger than any text, so
  // the size comparison catches both.
  if (length == 0 || length > text.size() || std::iswprint(static_cast<wint_t>(character)) == 0) return 0;
  return length;
}

// Whether a well-formed character is one of the C1 controls, U+0080 to U+009F.
bool IsC1(std::string_view character) {
  return character.size() == 2 && ByteAt(character, 0) == 0xC2 && ByteAt(character, 1) <= 0x9F;
}

// Appends a byte as \xNN.
void AppendEscaped(std::string& out, unsigned char byte) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::string ShowOutsideText(std::string_view text, bool utf8) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    const std::size_t length = utf8 ? Utf8CharacterLength(rest) : LocaleLength(rest);
    if (length > 0 && !IsC1(rest.substr(0, length))) {
      shown += rest.substr(0, length);
      i += length;
      continue;
    }
    // Under UTF-8, plain ASCII comes through here too. Only one byte is consumed, so a broken
    // sequence does not swallow what follows: C3 41 shows as \xc3A.
    const unsigned char byte = ByteAt(text, i++);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
    } else {
      AppendEscaped(shown, byte);
    }
  }
  return shown;
}

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

}  // namespace talmorven::base
