// The one numeric type of the simulation: IEEE 754 single precision,
// rounded to nearest, evaluated exactly as written.
#pragma once

#include <cfloat>
#include <limits>

namespace talmorven::sim {

using Single = float;

// The reference run depends on every product being rounded to single
// precision: wider intermediates or fused multiply-adds draw other numbers.
static_assert(std::numeric_limits<Single>::is_iec559, "Single must be IEEE 754 single precision");
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not be carried in wider precision");
static_assert(std::numeric_limits<Single>::digits == 24, "Single needs a 24-bit significand");

}  // namespace talmorven::sim
