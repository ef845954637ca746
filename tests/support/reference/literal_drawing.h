// The frozen reference the fast core is held against: drawing, ordering and
// hit counting on the shared program state, literally, as first written. The
// routines the program runs (sim/fast_drawing.h) are tested against these,
// poll by poll; change them only to fix a fault found in both.
//
// Each routine polls the exit key at the top of every loop iteration, before
// every draw and before each step outside a loop; a poll may end the run.
// Loop indices are local: no routine relies on an index another one left.
// The trap is a template parameter; the reference driver of the tests passes
// its ExitKeyTrap.
#pragma once

#include <utility>

#include "sim/interfaces.h"
#include "sim/numbers.h"
#include "sim/program_state.h"
#include "sim/single.h"

namespace talmorven::sim {

// The number a random fraction draws, as the program state holds it.
inline Single NumberFor(Single r) { return static_cast<Single>(DrawnNumber(r)); }

// Fills DrawnList 1..6 with six different numbers, in the order drawn, and counts the drawing.
template <class Generator, class Trap>
void DrawCombination(ProgramState& s, Generator& generator, Trap& trap) {
  auto& list = s.DrawnList;
  for (int outer = 1; outer <= kEntries; ++outer) {
    trap.PollExitKey();
    bool repeated = true;
    while (repeated) {
      trap.PollExitKey();
      list[outer] = NumberFor(generator.NextRandom());
      repeated = false;
      for (int inner = outer - 1; inner >= 1 && !repeated; --inner) {
        trap.PollExitKey();
        repeated = list[outer] == list[inner];
      }
    }
  }
  trap.PollExitKey();
  s.DrawCount = s.DrawCount + Single{1};
}

// Puts DrawnList 1..6 in ascending order: each pass carries the smallest
// number left down to the first unplaced entry; always 15 comparisons.
template <class Trap>
void SortCombination(ProgramState& s, Trap& trap) {
  auto& list = s.DrawnList;
  for (int outer = 2; outer <= kEntries; ++outer) {
    trap.PollExitKey();
    for (int inner = kEntries; inner >= outer; --inner) {
      trap.PollExitKey();
      if (list[inner - 1] > list[inner]) std::swap(list[inner - 1], list[inner]);
    }
  }
}

// Sets HitCount from the 36 comparisons with SelectedList, raises the
// matching tally and marks three or more hits as a win.
template <class Trap>
void CountHits(ProgramState& s, Trap& trap) {
  trap.PollExitKey();
  s.HitCount = 0;
  for (int outer = 1; outer <= kEntries; ++outer) {
    trap.PollExitKey();
    for (int inner = 1; inner <= kEntries; ++inner) {
      trap.PollExitKey();
      if (s.DrawnList[outer] == s.SelectedList[inner]) s.HitCount = s.HitCount + Single{1};
    }
  }
  for (int hits = 3; hits <= 6; ++hits) {
    trap.PollExitKey();
    if (s.HitCount == static_cast<Single>(hits)) s.HitTally[hits - 3] = s.HitTally[hits - 3] + Single{1};
  }
  trap.PollExitKey();
  if (s.HitCount > 2) s.WinFlag = kYes;
}

}  // namespace talmorven::sim
