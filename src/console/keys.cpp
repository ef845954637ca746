#include "console/keys.h"

#include <curses.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/keyboard.h"

namespace talmorven::console {

namespace {

namespace keys = platform::keys;

// The PC keyboard's rows, unshifted and shifted, with the key number of each
// row's first key.
struct KeyRow {
  std::string_view plain;
  std::string_view shifted;
  std::uint8_t first;
};
constexpr std::array<KeyRow, 4> kKeyRows{{
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"zxcvbnm,./", "ZXCVBNM<>?", 44},
}};
constexpr std::uint8_t kBackslashKey = 43;

// Key number of each printable ASCII character (0 where the PC has none).
constexpr std::array<std::uint8_t, 128> MakePrintableKeys() {
  std::array<std::uint8_t, 128> table{};
  for (const KeyRow& row : kKeyRows) {
    for (std::size_t i = 0; i < row.plain.size(); ++i) {
      const auto number = static_cast<std::uint8_t>(row.first + i);
      table[static_cast<unsigned char>(row.plain[i])] = number;
      table[static_cast<unsigned char>(row.shifted[i])] = number;
    }
  }
  table['\\'] = kBackslashKey;
  table['|'] = kBackslashKey;
  table[' '] = keys::kSpace;
  return table;
}
constexpr std::array<std::uint8_t, 128> kPrintableKeys = MakePrintableKeys();

// What one input code stands for: a key number and the character it types.
struct KeyMapping {
  int code;
  std::uint8_t keyNumber;
  std::uint8_t character;
};

// Characters that control keys type.
constexpr std::array<KeyMapping, 6> kControlKeys{{
    {13, keys::kEnter, 13},
    {10, keys::kEnter, 10},  // Ctrl+Enter on the PC
    {9, keys::kTab, 9},
    {8, keys::kBackspace, 8},
    {127, keys::kBackspace, 8},  // what most terminals send for Backspace
    {27, keys::kEscape, 27},
}};
constexpr int kCtrlC = 3;

// ncurses key codes, of keys that mostly type no character.
constexpr std::array<KeyMapping, 15> kCodeKeys{{
    {KEY_UP, keys::kUp, 0},       {KEY_DOWN, keys::kDown, 0},    {KEY_LEFT, keys::kLeft, 0},
    {KEY_RIGHT, keys::kRight, 0}, {KEY_HOME, 71, 0},             {KEY_PPAGE, 73, 0},
    {KEY_END, 79, 0},             {KEY_NPAGE, 81, 0},            {KEY_IC, 82, 0},
    {KEY_DC, 83, 0},              {KEY_ENTER, keys::kEnter, 13}, {KEY_BACKSPACE, keys::kBackspace, 8},
    {KEY_BTAB, keys::kTab, 0},    {KEY_F(11), 133, 0},           {KEY_F(12), 134, 0},
}};

// The plain F1 of xterm, of the vt220 family and of the Linux console; F1
// with xterm's modifier parameters for Shift, Ctrl, Ctrl+Shift, Alt,
// Alt+Shift, Ctrl+Alt and Ctrl+Alt+Shift, in the CSI and the older SS3 form;
// and rxvt's Ctrl+F1. ESC O P is F1 whatever the entry says: putty's gives
// it to the keypad's NumLock (PF1, F1's old place), yet PuTTY sends it for F1
// in some modes, and so does tmux; no other key of this program needs it.
constexpr std::array<F1Form, 18> kExtraF1{{
    {"\033OP", true},   {"\033[11~", false},  {"\033[[A", false},  {"\033[1;2P", false}, {"\033[1;5P", false},
    {"\033[1;6P", false}, {"\033[1;3P", false}, {"\033[1;4P", false}, {"\033[1;7P", false}, {"\033[1;8P", false},
    {"\033O2P", false},   {"\033O5P", false},   {"\033O6P", false},   {"\033O3P", false},   {"\033O4P", false},
    {"\033O7P", false},   {"\033O8P", false},   {"\033[11^", false},
}};

// The escape wait where ESCDELAY does not set it: a slow link must not split
// F1 into Escape, O and P; Escape then 1 is not slowed, as no sequence starts
// with those two bytes.
constexpr int kDefaultEscapeDelayMs = 100;

constexpr int kFunctionKeys = 10;
constexpr int kLastFunctionCode = 63;  // ncurses names KEY_F(0) to KEY_F(63)

}  // namespace

int ExtraF1Code() { return KEY_MAX + 1; }

std::span<const F1Form> ExtraF1Forms() { return kExtraF1; }

bool ShouldTeach(const F1Form& form, int definedAs) {
  if (definedAs == 0) return true;
  if (definedAs == KEY_F(1) || definedAs == ExtraF1Code()) return false;
  return form.aboveEntry;
}

int EscapeDelayMs(const char* escdelay) {
  if (escdelay == nullptr) return kDefaultEscapeDelayMs;
  const char* end = escdelay + std::strlen(escdelay);
  int delay = 0;
  const auto [stop, error] = std::from_chars(escdelay, end, delay);
  if (error != std::errc{} || stop != end || stop == escdelay || delay < 0) return kDefaultEscapeDelayMs;
  return delay;
}

bool IsF1Sequence(const char* sequence) {
  if (sequence == nullptr) return false;
  return std::any_of(kExtraF1.begin(), kExtraF1.end(),
                     [sequence](const F1Form& form) { return form.sequence == sequence; });
}

std::optional<KeyEvent> KeyDecoder::Step(Input input, bool beforeF1, Clock::time_point now) {
  const std::optional<Clock::time_point> escapeAt = std::exchange(escapeAt_, std::nullopt);
  if (IsEscape(input)) {
    // Escape at once followed by F1 is how some terminals send Alt+F1.
    if (beforeF1) return std::nullopt;
    escapeAt_ = now;
    return Translate(input);
  }
  const bool one = !input.keyCode && input.code == '1';
  if (one && escapeAt && now >= *escapeAt && now - *escapeAt <= kEscapeOneWindow) {
    return KeyEvent{KeyEvent::Kind::kKeyDown, keys::kF1, 0};
  }
  return Translate(input);
}

bool KeyDecoder::IsF1(Input input) const {
  const auto event = Translate(input);
  return input.keyCode && event && event->keyNumber == keys::kF1;
}

std::optional<KeyEvent> KeyDecoder::Translate(Input input) const {
  if (input.keyCode) return TranslateKeyCode(input.code);
  const int code = input.code;
  if (code == kCtrlC) return KeyEvent{KeyEvent::Kind::kBreak, 0, 0};
  for (const KeyMapping& key : kControlKeys) {
    if (key.code == code) return KeyEvent{KeyEvent::Kind::kKeyDown, key.keyNumber, key.character};
  }
  // Ctrl with a letter types codes 1 to 26 on the letter's key.
  if (code >= 1 && code <= 26) {
    return KeyEvent{KeyEvent::Kind::kKeyDown, kPrintableKeys['a' + code - 1], static_cast<std::uint8_t>(code)};
  }
  if (code >= ' ' && code < 127) {
    return KeyEvent{KeyEvent::Kind::kKeyDown, kPrintableKeys[code], static_cast<std::uint8_t>(code)};
  }
  return std::nullopt;  // other control codes and characters beyond ASCII
}

std::optional<KeyEvent> KeyDecoder::TranslateKeyCode(int code) const {
  const auto down = [](std::uint8_t number) { return KeyEvent{KeyEvent::Kind::kKeyDown, number, 0}; };
  if (code == ExtraF1Code()) return down(keys::kF1);
  for (const KeyMapping& key : kCodeKeys) {
    if (key.code == code) return KeyEvent{KeyEvent::Kind::kKeyDown, key.keyNumber, key.character};
  }
  const int function = code - KEY_F0;
  if (function < 1 || function > kLastFunctionCode) return std::nullopt;
  // KEY_F(n + 12m) is Fn with the m-th modifier combination; F11 and F12
  // with modifiers are left out.
  const int base = (function - 1) % 12 + 1;
  const int group = (function - 1) / 12;
  if (base > kFunctionKeys) return std::nullopt;
  if (base == 1 && group > 0 && !modifiedF1_[group - 1]) return std::nullopt;
  return down(keys::F(base));
}

}  // namespace talmorven::console
