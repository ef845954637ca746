// The routines the program runs, and the plain steps whose effect and polls
// they keep. Written out plainly, a drawing draws six numbers, comparing each
// new one with the entries before it, from the nearest down, until a repeat;
// the winners are sorted in fifteen comparisons; the hits are counted in 36
// comparisons of drawn and selected numbers, a hit at a time, and then the
// four tallies are looked at in turn. The exit key is polled at the top of
// every loop pass, before every draw and before each step outside a loop:
// about a hundred polls a drawing, and the run may end at any of them.
//
// These routines make the same polls, in the same places and number, over a
// RegisterState held in registers. What is faster: repeats are found in a
// mask of the numbers drawn so far and the hits by counting the bits the
// drawing's mask shares with the player's; the comparisons those replace
// still make their polls. A poll is `poll(s)`, or `poll(s, point)` where the
// plain steps would hold another hit count or tally than the registers do
// (sim/register_state.h). The loops of polls are unrolled: a loop costs more
// instructions a poll than the poll itself. The tests hold each routine to
// the plain steps, poll by poll.
#pragma once

#include <cstdint>
#include <utility>

#include "sim/numbers.h"
#include "sim/register_state.h"

namespace talmorven::sim::fast {

// Each routine is always inlined into the loop that calls it: a call would
// take the state out of the registers and into memory.

// Makes `count` polls in a row, the state unchanged between them.
template <class Poll>
[[gnu::always_inline]] inline void Polls(const RegisterState& s, Poll poll, int count) {
#pragma GCC unroll 24
  for (int i = 0; i < count; ++i) poll(s);
}

// The hits of a drawing: the numbers in both masks, of which there are few.
inline int CommonNumbers(std::uint64_t a, std::uint64_t b) {
  int count = 0;
  for (std::uint64_t common = a & b; common != 0; common &= common - 1) ++count;
  return count;
}

// The entry before `outer` that holds `number`, which one of them does.
inline int EntryHolding(const RegisterState& s, int number, int outer) {
  int entry = outer - 1;
  while (s.drawn[entry] != static_cast<Single>(number)) --entry;
  return entry;
}

// Fills entries 1..6 with six different numbers, in the order drawn, and counts the drawing.
template <class Generator, class Poll>
[[gnu::always_inline]] inline void DrawCombination(RegisterState& s, Generator& generator, Poll poll) {
  std::uint64_t earlier = 0;  // the numbers of the entries before `outer`
#pragma GCC unroll 6
  for (int outer = 1; outer <= kEntries; ++outer) {
    poll(s);
    for (;;) {
      poll(s);
      const int number = DrawnNumber(generator.NextRandom());
      s.drawn[outer] = static_cast<Single>(number);
      // The plain steps compare from entry outer-1 down to the repeat, if any.
      if ((earlier >> number & 1) == 0) {
        Polls(s, poll, outer - 1);
        earlier |= std::uint64_t{1} << number;
        break;
      }
      Polls(s, poll, outer - EntryHolding(s, number, outer));
    }
  }
  poll(s);
  s.count = s.count + Single{1};
  s.numbers = earlier;
}

// Puts entries 1..6 in ascending order: the plain fifteen comparisons.
template <class Poll>
[[gnu::always_inline]] inline void SortCombination(RegisterState& s, Poll poll) {
  for (int outer = 2; outer <= kEntries; ++outer) {
    poll(s);
    for (int inner = kEntries; inner >= outer; --inner) {
      poll(s);
      if (s.drawn[inner - 1] > s.drawn[inner]) std::swap(s.drawn[inner - 1], s.drawn[inner]);
    }
  }
}

// Sets the hit count against the player's numbers `selected`, raises the
// matching tally and marks three or more hits as a win.
template <class Poll>
[[gnu::always_inline]] inline void CountHits(RegisterState& s, std::uint64_t selected, Poll poll) {
  poll(s);
  const int hits = CommonNumbers(s.numbers, selected);
  s.hits = static_cast<Single>(hits);
#pragma GCC unroll 6
  for (int outer = 1; outer <= kEntries; ++outer) {
    poll(s, ComparisonPoint(outer, 0));
#pragma GCC unroll 6
    for (int inner = 1; inner <= kEntries; ++inner) poll(s, ComparisonPoint(outer, inner));
  }
#pragma GCC unroll 4
  for (int kind = 3; kind <= 6; ++kind) poll(s, TallyPoint(kind));
  if (hits >= 3) s.tally[hits - 3] = s.tally[hits - 3] + Single{1};
  poll(s);
  if (hits > 2) s.win = Flag::kSet;
}

}  // namespace talmorven::sim::fast
