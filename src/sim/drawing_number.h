// A drawing's number. Drawings count from 1, the first one after the
// player's combination is drawn; no drawing is numbered 0, and no value of
// this type is 0.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace talmorven::sim {

class DrawingNumber {
 public:
  // Drawing `n`, or none for 0.
  static constexpr std::optional<DrawingNumber> Of(std::uint64_t n) {
    if (n == 0) return std::nullopt;
    return DrawingNumber(n);
  }

  constexpr std::uint64_t Value() const { return n_; }
  friend constexpr auto operator<=>(DrawingNumber, DrawingNumber) = default;

 private:
  explicit constexpr DrawingNumber(std::uint64_t n) : n_(n) {}
  std::uint64_t n_;
};

}  // namespace talmorven::sim
