// Games chosen at run time for the tests of seeds and numbers of their own:
// found by the cycle search (sim/cycle.h), so that nothing about any seed is
// written into a test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "sim/cycle.h"
#include "sim/game.h"
#include "sim/random_generator.h"
#include "support/cycle_probe.h"

namespace talmorven::testing {

using Cycle = sim::DrawingCycle<sim::RandomGenerator>;

// The cycle search of `game`.
inline Cycle SearchOf(const sim::Game& game) { return Cycle(sim::RandomGenerator(), game, [](std::uint64_t) {}); }

// How far the searches look: about a third of the seeds end by themselves,
// so a few hundred hold every kind a test asks for, and a search that finds
// none (a fault) fails in seconds.
inline constexpr int kSeedsSearched = 300;

// The first seed from 1 up whose search `wanted` takes, and its game; none so far: nothing.
template <class Wanted>
std::optional<sim::Game> FirstSeed(Wanted wanted) {
  for (int seed = 1; seed <= kSeedsSearched; ++seed) {
    const sim::Game game{.seed = static_cast<std::int16_t>(seed), .selected = std::nullopt};
    if (wanted(SearchOf(game))) return game;
  }
  return std::nullopt;
}

// The seed-0 game played with the numbers of its own drawing `k`, which that
// drawing then hits all six of.
inline sim::Game NumbersOfDrawing(std::uint64_t k) {
  const sim::Combination drawn = SearchOf({}).At(Drawing(k)).drawn;
  sim::Combination sorted = drawn;
  std::sort(sorted.begin(), sorted.end());
  return {.seed = 0, .selected = sorted};
}

}  // namespace talmorven::testing
