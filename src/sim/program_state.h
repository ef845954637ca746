// All program state of a run, shared by the driver and the routines.
#pragma once

#include <array>
#include <string_view>

#include "sim/interfaces.h"
#include "sim/single.h"

namespace talmorven::sim {

inline constexpr std::string_view kNo = "NO";
inline constexpr std::string_view kYes = "YES";

struct ProgramState {
  // Entries 1 to 6 are used; entry 0 exists and stays 0.
  std::array<Single, 7> SelectedList{};
  std::array<Single, 7> DrawnList{};
  Single DrawCount = 0;
  Single HitCount = 0;
  Tallies HitTally{};  // drawings with 3, 4, 5 and 6 hits
  std::string_view WinFlag;
  Single SeedValue = 0;  // the run's seed, from -32768 to 32767: the game's
  KeyText PressedKey;

  Combination Selected() const { return Entries(SelectedList); }
  Combination Drawn() const { return Entries(DrawnList); }

 private:
  static Combination Entries(const std::array<Single, 7>& list) {
    return {list[1], list[2], list[3], list[4], list[5], list[6]};
  }
};

}  // namespace talmorven::sim
