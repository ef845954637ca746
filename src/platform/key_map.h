// What the keys of the PC's keyboard type: for each character code a front
// receives (0 to 127), the key that types it on the PC and the code it types.
// Every front (the terminal, the page) decodes its input through this table.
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
  for (const auto& [code, number] : kControlKeys) table[code] = {number, code};
  table[kBreakCode] = {};
  return table;
}
inline constexpr std::array<PcKey, 128> kKeyMap = MakeKeyMap();

}  // namespace key_map_detail

// The key that types ASCII `code` on the PC; none for codes no key types,
// for Ctrl+C (kBreakCode) and for codes past 127.
constexpr std::optional<PcKey> KeyTyping(int code) {
  if (code < 0 || code >= static_cast<int>(key_map_detail::kKeyMap.size())) return std::nullopt;
  const PcKey key = key_map_detail::kKeyMap[static_cast<std::size_t>(code)];
  if (key.keyNumber == 0) return std::nullopt;
  return key;
}

}  // namespace talmorven::platform
