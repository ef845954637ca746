#include "console/keys.h"

#include <curses.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/key_map.h"
#include "platform/keyboard.h"

namespace talmorven::console {

namespace {

namespace keys = platform::keys;

// What most terminals send for Backspace, where the PC's key types 8.
constexpr int kDelete = 127;

// What one ncurses key code stands for: a key number and the character it types.
struct KeyMapping {
  int code;
  std::uint8_t keyNumber;
  std::uint8_t character;
};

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
  if (IsEscape(input)) {
    // Escape at once followed by F1 is how some terminals send Alt+F1.
    if (beforeF1) {
      escapeThenOne_.Forget();
      return std::nullopt;
    }
    escapeThenOne_.Escape(now);
    return Translate(input);
  }
  const auto character = static_cast<std::uint8_t>(input.keyCode ? 0 : input.code);
  if (escapeThenOne_.CompletesPair(character, now)) return KeyEvent{KeyEvent::Kind::kKeyDown, keys::kF1, 0};
  return Translate(input);
}

bool KeyDecoder::IsF1(Input input) const {
  const auto event = Translate(input);
  return input.keyCode && event && event->keyNumber == keys::kF1;
}

std::optional<KeyEvent> KeyDecoder::Translate(Input input) const {
  if (input.keyCode) return TranslateKeyCode(input.code);
  if (input.code == platform::kBreakCode) return KeyEvent{KeyEvent::Kind::kBreak, 0, 0};
  if (input.code == kDelete) return KeyEvent{KeyEvent::Kind::kKeyDown, keys::kBackspace, 8};
  if (const auto key = platform::KeyTyping(input.code)) {
    return KeyEvent{KeyEvent::Kind::kKeyDown, key->keyNumber, key->character};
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
