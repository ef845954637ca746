// Escape then 1 within a second stands for F1, for fronts where F1 never
// reaches the program: a terminal that keeps F1 for its help, a keyboard
// that sends it only with Fn. The Escape is still delivered as itself; the 1
// becomes the F1 press. Many terminals send Alt+1 as these same two keys.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace talmorven::platform {

class EscapeThenOne {
 public:
  using Clock = std::chrono::steady_clock;
  // How long after an Escape a 1 still makes it the pair.
  static constexpr std::chrono::milliseconds kWindow{1000};

  // An Escape was delivered at `now`.
  void Escape(Clock::time_point now) { escapeAt_ = now; }
  // An Escape was taken up by something else (part of another key): no pair.
  void Forget() { escapeAt_.reset(); }
  // Any other key, typing `character`, came at `now`: whether it is the 1
  // that makes the pair. Either way, the pair is over.
  bool CompletesPair(std::uint8_t character, Clock::time_point now) {
    const std::optional<Clock::time_point> escapeAt = std::exchange(escapeAt_, std::nullopt);
    return character == '1' && escapeAt && now >= *escapeAt && now - *escapeAt <= kWindow;
  }

 private:
  std::optional<Clock::time_point> escapeAt_;
};

}  // namespace talmorven::platform
