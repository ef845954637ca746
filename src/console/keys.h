// Terminal input to PC key-downs: what ncurses hands over (a character or a
// key code) becomes a key number and a character code, a break request, or
// nothing.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/escape_then_one.h"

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

// A form of F1 the program teaches ncurses: its bytes, and whether they are
// F1 even where the terminal's entry gives them to another key.
struct F1Form {
  std::string_view sequence;
  bool aboveEntry = false;
};

// F1 sequences, plain and with modifiers, that some terminfo entries lack or
// give to another key.
std::span<const F1Form> ExtraF1Forms();

// Whether to teach ncurses a form, given the key code its terminal's entry
// gives those bytes (`definedAs`, as key_defined answers: 0 for none).
bool ShouldTeach(const F1Form& form, int definedAs);

// How long, in milliseconds, a lone Escape waits for the rest of a sequence:
// ESCDELAY's figure where it is set to a whole number (ncurses' own
// convention), else long enough for a link of 100 ms round trip.
int EscapeDelayMs(const char* escdelay);

// Whether a terminfo key string is one of the F1 forms above.
bool IsF1Sequence(const char* sequence);

// Turns batches of inputs into key events. `modifiedF1[m - 1]` tells whether
// KEY_F(1 + 12m) means F1 with a modifier on this terminal (it means another
// key on some, where kf13 is Shift+F3).
//
// Escape then 1 stands for F1 (platform/escape_then_one.h); the pair may
// come in one batch (Alt+1 in many terminals) or in two.
class KeyDecoder {
 public:
  using Clock = platform::EscapeThenOne::Clock;
  static constexpr std::chrono::milliseconds kEscapeOneWindow = platform::EscapeThenOne::kWindow;

  explicit KeyDecoder(std::array<bool, 5> modifiedF1) : modifiedF1_(modifiedF1) {}

  // Decodes the inputs read together at `now`, calling `emit` for each event.
  template <class Emit>
  void Decode(std::span<const Input> inputs, Clock::time_point now, Emit emit) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const bool beforeF1 = i + 1 < inputs.size() && IsF1(inputs[i + 1]);
      if (const auto event = Step(inputs[i], beforeF1, now)) emit(*event);
    }
  }

  // The event one input stands for on its own, if any.
  std::optional<KeyEvent> Translate(Input input) const;

 private:
  // The event an input stands for where it comes, minding an Escape before it.
  std::optional<KeyEvent> Step(Input input, bool beforeF1, Clock::time_point now);
  // Whether the input is the Escape character.
  static bool IsEscape(Input input) { return !input.keyCode && input.code == 27; }
  // Whether the input is any form of F1.
  bool IsF1(Input input) const;
  // The event an ncurses key code stands for, if any.
  std::optional<KeyEvent> TranslateKeyCode(int code) const;

  std::array<bool, 5> modifiedF1_;
  platform::EscapeThenOne escapeThenOne_;
};

}  // namespace talmorven::console
