// One drawing worked out on its own, from the generator state at its start:
// what the run would draw, with no polls and no screen. The drawing depends on
// nothing else, so a state seen twice starts the same sequence of drawings.
#pragma once

#include <cstdint>

#include "sim/fast_drawing.h"
#include "sim/game.h"
#include "sim/interfaces.h"
#include "sim/program_state.h"
#include "sim/random_generator.h"
#include "sim/register_state.h"

namespace talmorven::sim {

// A poll that does nothing: the drawings are worked out outside a run.
struct NoPoll {
  void operator()(const RegisterState&, int = kAsHeld) const {}
};

// A drawing as the run makes it.
struct DrawingOutcome {
  Combination drawn{};   // in the order drawn
  Combination sorted{};  // ascending, as a winning drawing is shown
  Single hits = 0;
};

// The run's start-up for the generator: the game's seed, then the first
// pick, which is the player's combination unless the game names its own;
// leaves the generator at the start of drawing 1.
template <class Generator>
Combination SelectedCombination(Generator& generator, const Game& game) {
  generator.Randomize(SeedFrom(static_cast<Single>(game.seed)));
  RegisterState s;
  fast::DrawCombination(s, generator, NoPoll{});
  fast::SortCombination(s, NoPoll{});
  if (game.selected) return *game.selected;
  return {s.drawn[1], s.drawn[2], s.drawn[3], s.drawn[4], s.drawn[5], s.drawn[6]};
}

// The numbers of the next drawing as a mask, bit n for number n, without
// their order, their sort or a count of hits. Advances the generator past it.
template <class Generator>
[[gnu::always_inline]] inline std::uint64_t NextNumbers(Generator& generator) {
  RegisterState s;
  fast::DrawCombination(s, generator, NoPoll{});
  return s.numbers;
}

// The next drawing against the player's numbers `selected`; advances the generator past it.
template <class Generator>
DrawingOutcome NextDrawing(Generator& generator, std::uint64_t selected) {
  RegisterState s;
  fast::DrawCombination(s, generator, NoPoll{});
  fast::CountHits(s, selected, NoPoll{});
  DrawingOutcome outcome;
  for (int entry = 1; entry <= kEntries; ++entry) outcome.drawn[entry - 1] = s.drawn[entry];
  fast::SortCombination(s, NoPoll{});
  for (int entry = 1; entry <= kEntries; ++entry) outcome.sorted[entry - 1] = s.drawn[entry];
  outcome.hits = s.hits;
  return outcome;
}

}  // namespace talmorven::sim
