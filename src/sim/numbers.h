// The numbers of a drawing: six entries, each from 1 to 49, and the number a
// random fraction draws. The routines the program runs and the tests'
// literal reference share them.
#pragma once

#include "sim/single.h"

namespace talmorven::sim {

inline constexpr Single kRangeSize = 49;
inline constexpr Single kOffset = 1;
inline constexpr int kEntries = 6;

// The number a random fraction draws: the integer part of r * 49 + 1, each
// operation rounded to single precision. The sum lies in [1, 50), where
// truncation is the integer part and needs no call to the maths library.
inline int DrawnNumber(Single r) {
  const Single product = r * kRangeSize;
  const Single sum = product + kOffset;
  return static_cast<int>(sum);
}

}  // namespace talmorven::sim
