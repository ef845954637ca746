// Terminal input to PC key-downs: what ncurses hands over (a character or a
// key code) becomes a key number and a character code, a break request, or
// nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace talmorven::console {

// One item read from ncurses: a character, or a key code when `keyCode` is set.
struct Input {
  int code = 0;
  bool keyCode = false;
  friend bool operator==(const Input&, const Input&) = default;
};

// What one input means for the emulated keyboard.
struct KeyEvent {
  enum class Kind { kKeyDown, kBreak };
  Kind kind = Kind::kKeyDown;
  std::uint8_t keyNumber = 0;
  std::uint8_t character = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The key code this program gives to the F1 forms it teaches ncurses itself.
int ExtraF1Code();

// F1 sequences, plain and with modifiers, that some terminfo entries lack.
std::span<const std::string_view> ExtraF1Sequences();

// Whether a terminfo key string is one of the F1 forms above.
bool IsF1Sequence(const char* sequence);

// Turns batches of inputs into key events. `modifiedF1[m - 1]` tells whether
// KEY_F(1 + 12m) means F1 with a modifier on this terminal (it means another
// key on some, where kf13 is Shift+F3).
class KeyDecoder {
 public:
  explicit KeyDecoder(std::array<bool, 5> modifiedF1) : modifiedF1_(modifiedF1) {}

  // Decodes the inputs read together, calling `emit` for each event.
  template <class Emit>
  void Decode(std::span<const Input> inputs, Emit emit) const {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // Escape at once followed by F1 is how some terminals send Alt+F1.
      if (IsEscape(inputs[i]) && i + 1 < inputs.size() && IsF1(inputs[i + 1])) continue;
      if (const auto event = Translate(inputs[i])) emit(*event);
    }
  }

  // The event one input stands for, if any.
  std::optional<KeyEvent> Translate(Input input) const;

 private:
  // Whether the input is the Escape character.
  static bool IsEscape(Input input) { return !input.keyCode && input.code == 27; }
  // Whether the input is any form of F1.
  bool IsF1(Input input) const;
  // The event an ncurses key code stands for, if any.
  std::optional<KeyEvent> TranslateKeyCode(int code) const;

  std::array<bool, 5> modifiedF1_;
};

}  // namespace talmorven::console
