// What the keys of the PC's keyboard type: for each character a front
// receives, the key that types it on the PC and the code it types (code page
// 437 beyond ASCII), and the key numbers of the keys a front receives by name.
// Every front (the terminal, the page) decodes its input through these tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/keyboard.h"

namespace talmorven::platform {

// A key as the PC's keyboard delivers it.
struct PcKey {
  std::uint8_t keyNumber = 0;
  std::uint8_t character = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Ctrl+C types nothing on this machine: it is the break request.
inline constexpr std::uint8_t kBreakCode = 3;

namespace key_map_detail {

// The PC keyboard's rows, unshifted and shifted, with the key number of each
// row's first key.
struct KeyRow {
  std::string_view plain;
  std::string_view shifted;
  std::uint8_t first;
};
inline constexpr std::array<KeyRow, 4> kKeyRows{{
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"zxcvbnm,./", "ZXCVBNM<>?", 44},
}};
inline constexpr std::uint8_t kBackslashKey = 43;

// Ctrl with a symbol key: the code it types and the key's character.
inline constexpr std::array<std::pair<std::uint8_t, char>, 5> kControlSymbols{{
    {0, '2'},  // Ctrl+@, and Ctrl+Space in most terminals
    {28, '\\'},
    {29, ']'},
    {30, '6'},  // Ctrl+^
    {31, '-'},  // Ctrl+_
}};

// The control codes that keys of their own type.
inline constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 5> kControlKeys{{
    {13, keys::kEnter},
    {10, keys::kEnter},  // Ctrl+Enter
    {9, keys::kTab},
    {8, keys::kBackspace},
    {27, keys::kEscape},
}};

inline constexpr std::array<PcKey, 128> MakeKeyMap() {
  std::array<PcKey, 128> table{};
  for (const KeyRow& row : kKeyRows) {
    for (std::size_t i = 0; i < row.plain.size(); ++i) {
      const auto number = static_cast<std::uint8_t>(row.first + i);
      table[static_cast<unsigned char>(row.plain[i])] = {number, static_cast<std::uint8_t>(row.plain[i])};
      table[static_cast<unsigned char>(row.shifted[i])] = {number, static_cast<std::uint8_t>(row.shifted[i])};
    }
  }
  table['\\'] = {kBackslashKey, '\\'};
  table['|'] = {kBackslashKey, '|'};
  table[' '] = {keys::kSpace, ' '};
  // Ctrl with a letter types codes 1 to 26 on the letter's key.
  for (std::uint8_t code = 1; code <= 26; ++code) table[code] = {table['a' + code - 1].keyNumber, code};
  for (const auto& [code, key] : kControlSymbols) {
    table[code] = {table[static_cast<unsigned char>(key)].keyNumber, code};
  }
  for (const auto& [code, number] : kControlKeys) table[code] = {number, code};
  table[kBreakCode] = {};
  return table;
}
inline constexpr std::array<PcKey, 128> kKeyMap = MakeKeyMap();

}  // namespace key_map_detail

// The key that types ASCII `code` on the PC; none for DEL, which no key
// types, for Ctrl+C (kBreakCode) and for codes past 127.
constexpr std::optional<PcKey> KeyTyping(int code) {
  if (code < 0 || code >= static_cast<int>(key_map_detail::kKeyMap.size())) return std::nullopt;
  const PcKey key = key_map_detail::kKeyMap[static_cast<std::size_t>(code)];
  if (key.keyNumber == 0) return std::nullopt;
  return key;
}

// Code page 437's characters for codes 128 to 255: what a key typing one
// sends, and what the terminal shows for it.
inline constexpr std::array<char16_t, 128> kCodePage437Upper{
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7', u'\u00EA', u'\u00EB',
    u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5', u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4',
    u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9', u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5',
    u'\u20A7', u'\u0192', u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB', u'\u2591', u'\u2592',
    u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556', u'\u2555', u'\u2563', u'\u2551', u'\u2557',
    u'\u255D', u'\u255C', u'\u255B', u'\u2510', u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C',
    u'\u255E', u'\u255F', u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B', u'\u256A', u'\u2518',
    u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580', u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0',
    u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4', u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6',
    u'\u03B5', u'\u2229', u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// The code of a character beyond ASCII in code page 437, or 0 where the code page lacks it.
constexpr std::uint8_t CodePage437Code(char32_t character) {
  for (std::size_t i = 0; i < kCodePage437Upper.size(); ++i) {
    if (kCodePage437Upper[i] == character) return static_cast<std::uint8_t>(128 + i);
  }
  return 0;
}

// The key a received character stands for: the PC key that types it, if
// any, else no key (number 0) with its code page 437 code, or 0 where it has
// none. Ctrl+C (kBreakCode) is no key.
constexpr PcKey CharacterKey(char32_t character) {
  if (character < 128) return KeyTyping(static_cast<int>(character)).value_or(PcKey{});
  return PcKey{0, CodePage437Code(character)};
}

// The keys a front receives by name rather than by the character they type.
enum class NamedKey : std::uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kKeypadCentre, kBackTab, kKeypadEnter,
  kKeypad0, kKeypad1, kKeypad2, kKeypad3, kKeypad4, kKeypad5, kKeypad6, kKeypad7, kKeypad8, kKeypad9,
  kKeypadPoint, kKeypadTimes, kKeypadMinus, kKeypadPlus, kKeypadDivide,
};

namespace key_map_detail {

// What each named key delivers, in NamedKey's order: the keypad's digits
// type as with NumLock on; the cursor keys type nothing.
inline constexpr std::array<PcKey, 40> kNamedKeys{{
    {keys::F(1), 0}, {keys::F(2), 0}, {keys::F(3), 0}, {keys::F(4), 0}, {keys::F(5), 0}, {keys::F(6), 0},
    {keys::F(7), 0}, {keys::F(8), 0}, {keys::F(9), 0}, {keys::F(10), 0}, {133, 0}, {134, 0},
    {keys::kUp, 0}, {keys::kDown, 0}, {keys::kLeft, 0}, {keys::kRight, 0},
    {71, 0}, {79, 0}, {73, 0}, {81, 0}, {82, 0}, {83, 0},
    {76, 0}, {keys::kTab, 0}, {keys::kEnter, 13},
    {82, '0'}, {79, '1'}, {80, '2'}, {81, '3'}, {75, '4'}, {76, '5'}, {77, '6'}, {71, '7'}, {72, '8'}, {73, '9'},
    {83, '.'}, {55, '*'}, {74, '-'}, {78, '+'}, {53, '/'},
}};
static_assert(kNamedKeys.size() == static_cast<std::size_t>(NamedKey::kKeypadDivide) + 1);

}  // namespace key_map_detail

// The key number and character code of a named key.
constexpr PcKey KeyNamed(NamedKey key) { return key_map_detail::kNamedKeys[static_cast<std::size_t>(key)]; }

}  // namespace talmorven::platform
