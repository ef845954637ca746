// What a run is played with: the seed the generator starts from and, if the
// player chose them, the player's numbers. The default is every run's game
// without --seed and --numbers.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/interfaces.h"

namespace talmorven::sim {

struct Game {
  std::int16_t seed = 0;
  // The player's combination as chosen with --numbers: six different numbers
  // from 1 to 49, ascending. None: the first pick is the player's.
  std::optional<Combination> selected;
  friend bool operator==(const Game&, const Game&) = default;
};

}  // namespace talmorven::sim
