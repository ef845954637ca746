// The terminal's bytes, as they are read and when, made into the emulated
// keyboard's key-downs and break requests. Pure: the console hands it the
// bytes and the time, and asks it when the bytes it holds stop waiting.
//
// Every key the terminal sends is a key: a sequence no entry knows, a
// character code page 437 lacks and a byte that forms no character each
// come out as a key-down, with key number 0 where the PC has no such key and
// character 0 where it types none. A lone Escape, or a sequence or character
// cut short, waits ESCDELAY from its first byte for the rest, then counts as
// what it is so far: the Escape key and the bytes after it read on their
// own, or a byte that forms no character.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/keys.h"
#include "platform/escape_then_one.h"

namespace talmorven::console {

// What the terminal's input means for the emulated keyboard.
struct KeyEvent {
  enum class Kind { kKeyDown, kBreak };
  Kind kind = Kind::kKeyDown;
  std::uint8_t keyNumber = 0;
  std::uint8_t character = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// How the terminal's bytes form characters: UTF-8, or one byte each as the
// locale's character set reads them.
struct CharacterSet {
  bool utf8 = true;
  // In a set of one byte a character: what bytes 128 to 255 stand for, 0 for nothing.
  std::array<char32_t, 128> upper{};

  // The character set of the locale's character type.
  static CharacterSet OfLocale();
};

class InputDecoder {
 public:
  using Clock = platform::EscapeThenOne::Clock;
  static constexpr std::chrono::milliseconds kEscapeOneWindow = platform::EscapeThenOne::kWindow;

  InputDecoder(KeyTable keys, CharacterSet characters, std::chrono::milliseconds escapeDelay)
      : keys_(std::move(keys)), characters_(characters), escapeDelay_(escapeDelay) {}

  // Decodes the bytes read together at `now`, calling `emit` with each event;
  // what may be the start of a longer sequence or character waits.
  template <class Emit>
  void Feed(std::span<const std::uint8_t> bytes, Clock::time_point now, Emit&& emit) {
    while (!bytes.empty()) {
      const std::size_t taken = Hold(bytes, now);
      bytes = bytes.subspan(taken);
      Drain(now, bytes.empty(), emit);
    }
  }

  // When the bytes that wait stop waiting, if any wait.
  std::optional<Clock::time_point> Deadline() const {
    if (held_ == 0) return std::nullopt;
    return times_[0] + escapeDelay_;
  }

  // Decodes, as they stand, the bytes whose wait has ended at `now`.
  template <class Emit>
  void Expire(Clock::time_point now, Emit&& emit) {
    Drain(now, true, emit);
  }

 private:
  // Room for the longest sequence after an Escape, and the byte that comes next.
  static constexpr std::size_t kHeldBytes = kLongestSequence + 2;

  // What the bytes at the front make: how many they are (0 while they wait) and their event.
  struct Step {
    std::size_t length = 0;
    KeyEvent event{};
  };

  // Takes as many of `bytes` as there is room for, read at `now`; returns how many.
  std::size_t Hold(std::span<const std::uint8_t> bytes, Clock::time_point now);
  // Drops the first `length` bytes held.
  void Release(std::size_t length);
  // Decodes the bytes held for as long as they make something. At the end of
  // a batch (`atEnd`), bytes whose wait is over count as they stand.
  template <class Emit>
  void Drain(Clock::time_point now, bool atEnd, Emit& emit) {
    while (held_ > 0) {
      const bool cut = held_ == kHeldBytes || (atEnd && times_[0] + escapeDelay_ <= now);
      const Step step = Decode(cut);
      if (step.length == 0) return;
      Release(step.length);
      emit(step.event);
    }
  }

  // The front's step; `cut`: what waits for more counts as it stands.
  Step Decode(bool cut);
  // The front's step when it starts with Escape.
  Step DecodeEscape(bool cut);
  // The front's step when it is a character beyond ASCII, or bytes that form none.
  Step DecodeBeyondAscii(bool cut);
  // The event of a key typed at `at`, minding Escape then 1.
  KeyEvent Press(platform::PcKey key, Clock::time_point at);
  // The event of an ASCII character typed at `at`.
  KeyEvent Character(std::uint8_t code, Clock::time_point at);

  KeyTable keys_;
  CharacterSet characters_;
  std::chrono::milliseconds escapeDelay_;
  platform::EscapeThenOne escapeThenOne_;
  std::array<std::uint8_t, kHeldBytes> bytes_{};
  std::array<Clock::time_point, kHeldBytes> times_{};  // when each held byte was read
  std::size_t held_ = 0;
};

}  // namespace talmorven::console
