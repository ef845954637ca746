// What a drawing cycle found beyond the screens it gives: where the cycle
// lies and how many drawings its search drew, for the tests and the
// benchmark's survey of the seeds.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "sim/cycle.h"
#include "sim/drawing_number.h"

namespace talmorven::testing {

struct CycleProbe {
  // The first drawing that comes back.
  template <class Generator>
  static std::uint64_t Start(const sim::DrawingCycle<Generator>& cycle) {
    return cycle.start_;
  }
  // The first drawing that repeats an earlier one.
  template <class Generator>
  static std::uint64_t Repeat(const sim::DrawingCycle<Generator>& cycle) {
    return cycle.repeat_;
  }
  // The drawings the search drew: the first pass's and those that found where the cycle starts.
  template <class Generator>
  static std::uint64_t Searched(const sim::DrawingCycle<Generator>& cycle) {
    return cycle.searched_;
  }
};

// Drawing `n` of a test, which names none but real ones.
inline sim::DrawingNumber Drawing(std::uint64_t n) {
  const auto drawing = sim::DrawingNumber::Of(n);
  if (!drawing) throw std::invalid_argument("a test asked for drawing 0");
  return *drawing;
}

}  // namespace talmorven::testing
