// The simulation's only source of chance: a linear congruential generator
// with a 24-bit state and the full period of 2^24.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/single.h"

namespace talmorven::sim {

// The seed a value gives: the nearest whole number, halves away from zero, as 16 bits.
inline std::int16_t SeedFrom(Single value) { return static_cast<std::int16_t>(std::lround(value)); }

class RandomGenerator {
 public:
  static constexpr std::uint32_t kInitialState = 5;
  static constexpr std::uint32_t kMultiplier = 214013;
  static constexpr std::uint32_t kIncrement = 1744579;
  static constexpr std::uint32_t kMask = 0xFFFFFF;  // modulus 2^24
  static constexpr std::uint32_t kStates = kMask + 1;

  explicit RandomGenerator(std::uint32_t state = kInitialState) : state_(state & kMask) {}

  // Replaces state bits 8 to 23 with the seed's 16-bit pattern; the low byte stays.
  void Randomize(std::int16_t seed) {
    state_ = static_cast<std::uint32_t>(static_cast<std::uint16_t>(seed)) << 8 | (state_ & 0xFF);
  }

  // Advances one step and returns the new state / 2^24, exactly, in [0, 1).
  Single NextRandom() {
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    return Fraction(state_);
  }

  std::uint32_t State() const { return state_; }

  // The value that a state stands for.
  static constexpr Single Fraction(std::uint32_t state) {
    return static_cast<Single>(state) / static_cast<Single>(kMask + 1);
  }

 private:
  std::uint32_t state_;
};

}  // namespace talmorven::sim
