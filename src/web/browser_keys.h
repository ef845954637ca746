// The keys a browser names rather than types (KeyboardEvent.key; the
// keypad's as "Numpad" and its key, Shift+Tab as "BackTab"), and the PC key
// each stands for, so that the page decodes keys as the terminal does.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "platform/key_map.h"

namespace talmorven::web {

namespace browser_keys_detail {

using platform::NamedKey;
inline constexpr std::array<std::pair<std::string_view, NamedKey>, 41> kBrowserKeys{{
    {"F1", NamedKey::kF1},          {"F2", NamedKey::kF2},           {"F3", NamedKey::kF3},
    {"F4", NamedKey::kF4},          {"F5", NamedKey::kF5},           {"F6", NamedKey::kF6},
    {"F7", NamedKey::kF7},          {"F8", NamedKey::kF8},           {"F9", NamedKey::kF9},
    {"F10", NamedKey::kF10},        {"F11", NamedKey::kF11},         {"F12", NamedKey::kF12},
    {"ArrowUp", NamedKey::kUp},     {"ArrowDown", NamedKey::kDown},  {"ArrowLeft", NamedKey::kLeft},
    {"ArrowRight", NamedKey::kRight}, {"Home", NamedKey::kHome},     {"End", NamedKey::kEnd},
    {"PageUp", NamedKey::kPageUp},  {"PageDown", NamedKey::kPageDown}, {"Insert", NamedKey::kInsert},
    {"Delete", NamedKey::kDelete},  {"Clear", NamedKey::kKeypadCentre}, {"BackTab", NamedKey::kBackTab},
    {"NumpadEnter", NamedKey::kKeypadEnter},
    {"Numpad0", NamedKey::kKeypad0}, {"Numpad1", NamedKey::kKeypad1}, {"Numpad2", NamedKey::kKeypad2},
    {"Numpad3", NamedKey::kKeypad3}, {"Numpad4", NamedKey::kKeypad4}, {"Numpad5", NamedKey::kKeypad5},
    {"Numpad6", NamedKey::kKeypad6}, {"Numpad7", NamedKey::kKeypad7}, {"Numpad8", NamedKey::kKeypad8},
    {"Numpad9", NamedKey::kKeypad9}, {"Numpad.", NamedKey::kKeypadPoint}, {"Numpad,", NamedKey::kKeypadPoint},
    {"Numpad*", NamedKey::kKeypadTimes}, {"Numpad-", NamedKey::kKeypadMinus}, {"Numpad+", NamedKey::kKeypadPlus},
    {"Numpad/", NamedKey::kKeypadDivide},
}};

}  // namespace browser_keys_detail

// The PC key a browser's key name stands for; a key the PC keyboard lacks
// (ContextMenu, PrintScreen...) types nothing on no key: number 0, code 0.
constexpr platform::PcKey KeyOfName(std::string_view name) {
  for (const auto& [browserName, key] : browser_keys_detail::kBrowserKeys) {
    if (browserName == name) return platform::KeyNamed(key);
  }
  return {};
}

}  // namespace talmorven::web
