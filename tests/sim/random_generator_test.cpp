/*
 * Pins the generator's 24-bit state sequence and the numbers from 1 to 49 made from it. Seeding
 * rewrites part of the state, each NextRandom steps it and returns it as a single-precision
 * fraction, and NumberFor scales that fraction to a number. The first tests check known values and
 * edge states, while the last two walk all 2^24 states to prove the full period and to find where
 * rounding shifts a number.
 */
#include "sim/random_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "support/reference/literal_drawing.h"

namespace talmorven::sim {
namespace {

// The number the drawing formula gives for the value of a state.
int NumberOfState(std::uint32_t state) { return static_cast<int>(NumberFor(RandomGenerator::Fraction(state))); }

// The number exact arithmetic would give: floor(state * 49 / 2^24) + 1.
int ExactNumberOfState(std::uint32_t state) {
  // State 2814644 gives 137917556, which shifts down to 8, so the number is 9.
  return static_cast<int>((static_cast<std::uint64_t>(state) * 49) >> 24) + 1;
}

TEST(RandomGenerator, FirstEightValuesAfterSeedZero) {
  struct Step {
    std::uint32_t state;
    float approx;
    int number;
  };
  constexpr std::array<Step, 8> kSteps{{{2814644, 0.167765856f, 9},
                                        {2987687, 0.178080022f, 9},
                                        {9123534, 0.543805003f, 27},
                                        {7451225, 0.444127619f, 22},
                                        {3156920, 0.188167095f, 10},
                                        {5176219, 0.308526695f, 16},
                                        {13883378, 0.827513814f, 41},
                                        {13721325, 0.817854702f, 41}}};
  RandomGenerator generator;
  ASSERT_EQ(generator.State(), 5u);
  generator.Randomize(0);
  EXPECT_EQ(generator.State(), 5u);
  for (const auto& step : kSteps) {
    const Single r = generator.NextRandom();
    EXPECT_EQ(generator.State(), step.state);
    // A 24-bit integer fits a float's significand and dividing by a power of two only changes the
    // exponent, so equality is fair.
    EXPECT_EQ(r, static_cast<Single>(step.state) / 16777216.0f);  // exact quotient
    EXPECT_NEAR(r, step.approx, 1e-9);
    EXPECT_EQ(NumberFor(r), step.number);
  }
}

TEST(RandomGenerator, SeedingReplacesTheUpperBytesAndKeepsTheLowByte) {
  struct Case {
    std::uint32_t before;
    std::int16_t seed;
    std::uint32_t after;
  };
  // The seed counts as 16 unsigned bits above the low byte: -1 becomes 65535 * 256 + 5 = 16776965.
  // With seed 0, state 2814644 keeps only its low byte, 180.
  for (const Case& c : {Case{5, 1, 261}, Case{5, -1, 16776965}, Case{2814644, 0, 180},
                        Case{5, -32768, 32768u * 256 + 5}, Case{5, 32767, 32767u * 256 + 5}}) {
    RandomGenerator generator(c.before);
    generator.Randomize(c.seed);
    EXPECT_EQ(generator.State(), c.after) << c.before << " seeded with " << c.seed;
  }
}

TEST(RandomGenerator, StateZeroGivesExactlyZeroAndNumberOne) {
  RandomGenerator generator;
  generator.Randomize(0);
  // Starts away from zero so that the final check needs a value the generator returned.
  Single r = 1;
  for (std::uint32_t step = 0; step < (1u << 24) && generator.State() != 0; ++step) r = generator.NextRandom();
  ASSERT_EQ(generator.State(), 0u);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(NumberFor(r), 1);
  generator.NextRandom();
  EXPECT_EQ(generator.State(), 1744579u);
}

TEST(RandomGenerator, LargestValueGivesFortyNine) {
  const Single largest = RandomGenerator::Fraction(0xFFFFFF);
  EXPECT_EQ(largest, 1.0f - 0x1p-24f);
  // The exact product is 49 - 49/2^24, but floats just below 49 lie 2^-18 apart. It rounds to the
  // nearest one below, not to 49, which would give number 50.
  EXPECT_EQ(largest * 49.0f, 49.0f - 0x1p-18f);
  EXPECT_EQ(NumberFor(largest), 49);
}

TEST(RandomGenerator, FullPeriodVisitsEveryStateOnce) {
  for (const std::uint32_t start : {5u, 0u, 13883378u}) {
    RandomGenerator generator(start);
    std::vector<bool> seen(1u << 24, false);
    // As many steps as states without a repeat means every state was visited, and the last step
    // must close the cycle at the start.
    for (std::uint32_t step = 0; step < (1u << 24); ++step) {
      generator.NextRandom();
      ASSERT_FALSE(seen[generator.State()]) << "state repeated after " << step << " steps";
      seen[generator.State()] = true;
    }
    EXPECT_EQ(generator.State(), start);
  }
}

// Single-precision rounding changes the number drawn at exactly 17 states;
// a build that carried wider precision or fused the multiply-add would fail here.
TEST(RandomGenerator, SinglePrecisionRoundingStatesAndNumberCounts) {
  // For 4451098 the exact product is 6/2^24 short of 13. Floats there are 16/2^24 apart, so it
  // rounds up to 13 and the number becomes 14.
  const std::map<std::uint32_t, int> kRoundedUp{
      {4451098, 14},  {6505451, 20},  {6847843, 21},  {8559804, 26},  {8902196, 27},  {10614157, 32},
      {10956549, 33}, {11298941, 34}, {11641333, 35}, {12668510, 38}, {13010902, 39}, {13353294, 40},
      {13695686, 41}, {14722863, 44}, {15065255, 45}, {15407647, 46}, {15750039, 47}};
  std::map<std::uint32_t, int> differing;
  std::array<std::uint32_t, 51> counts{};
  for (std::uint32_t state = 0; state < (1u << 24); ++state) {
    const int number = NumberOfState(state);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 49);
    ++counts[number];
    if (number != ExactNumberOfState(state)) {
      EXPECT_EQ(number, ExactNumberOfState(state) + 1) << state;
      differing[state] = number;
    }
  }
  EXPECT_EQ(differing, kRoundedUp);
  for (int n = 1; n <= 49; ++n) {
    // 2^24 is 49 * 342392 + 8, so eight numbers get one state more.
    const bool more = n == 1 || n == 7 || n == 14 || n == 21 || n == 27 || n == 35 || n == 41 || n == 47;
    EXPECT_EQ(counts[n], more ? 342393u : 342392u) << "number " << n;
  }
}

}  // namespace
}  // namespace talmorven::sim
