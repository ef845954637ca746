/*
 * Runs the drawing, sorting and hit-counting routines directly on a ProgramState, with no driver
 * around them. A drawing fills DrawnList in the order the numbers came, sorting then reorders that
 * list in place, and counting compares it with SelectedList to set the hits, tallies and win flag.
 * Numbers come either from the seeded generator or from a script, which can force repeats. The
 * trap counts polls, so the tests pin how often each routine polls as well as its results.
 */
#include "support/reference/literal_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "sim/random_generator.h"
#include "support/fakes.h"

namespace talmorven::sim {
namespace {

using testing::CountingTrap;
using testing::ScriptedGenerator;

// Shifts six numbers to entries 1 to 6 and leaves entry 0 at zero, so comparing whole lists also
// checks that entry 0 stayed untouched.
std::array<Single, 7> List(const std::array<int, 6>& entries) {
  std::array<Single, 7> list{};
  for (int i = 0; i < 6; ++i) list[i + 1] = static_cast<Single>(entries[i]);
  return list;
}

TEST(DrawCombination, StartUpPickRedrawsTheRepeatedNine) {
  ProgramState state;
  RandomGenerator generator;
  CountingTrap trap;
  generator.Randomize(0);
  DrawCombination(state, generator, trap);
  EXPECT_EQ(state.DrawnList, List({9, 27, 22, 10, 16, 41}));
  EXPECT_EQ(state.DrawCount, 1);
  // Seed 0 yields 9, 9, 27, 22, 10, 16, 41. The second 9 is refused, and one value more or fewer
  // would leave another state here.
  EXPECT_EQ(generator.State(), 13883378u);  // seven values taken
  SortCombination(state, trap);
  EXPECT_EQ(state.DrawnList, List({9, 10, 16, 22, 27, 41}));
}

TEST(DrawCombination, RedrawnEntryIsComparedAgainFromTheNearestEntry) {
  // Entry 3 first repeats entry 2, then repeats entry 1 (already passed once),
  // and is only kept on its third value.
  ProgramState state;
  // Eight values for six entries: the second 7 and second 5 are refused.
  ScriptedGenerator generator({5, 7, 7, 5, 9, 1, 2, 3});
  CountingTrap trap;
  DrawCombination(state, generator, trap);
  EXPECT_EQ(state.DrawnList, List({5, 7, 9, 1, 2, 3}));
  EXPECT_EQ(state.DrawnList[0], 0);  // entry 0 is never touched
}

TEST(DrawCombination, PollsAtEveryIterationAndDraw) {
  ProgramState state;
  ScriptedGenerator generator({1, 2, 3, 4, 5, 6});
  CountingTrap trap;
  DrawCombination(state, generator, trap);
  // 6 iterations, 6 draws, 15 comparisons, and the count.
  EXPECT_EQ(trap.polls, 6u + 6u + 15u + 1u);
}

TEST(SortCombination, OrdersAnyListAndMakesFifteenComparisons) {
  // Ascending and descending input are the extremes for a sort that might stop early or swap too
  // little.
  const std::array<std::array<int, 6>, 4> kLists{{{1, 2, 3, 4, 5, 6},
                                                   {49, 40, 30, 20, 10, 1},
                                                   {10, 17, 11, 22, 5, 16},
                                                   {41, 9, 27, 10, 22, 16}}};
  for (const auto& entries : kLists) {
    ProgramState state;
    state.DrawnList = List(entries);
    CountingTrap trap;
    SortCombination(state, trap);
    auto sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(state.DrawnList, List(sorted));
    EXPECT_EQ(trap.polls, 5u + 15u);  // 5 passes, 15 comparisons, no early stop
  }
}

TEST(CountHits, CountsCommonNumbersAndRaisesOneTally) {
  struct Case {
    std::array<int, 6> drawn;
    int hits;
    Tallies tallies;
    std::string_view winFlag;
  };
  const std::array<Case, 7> kCases{{
      {{1, 2, 3, 4, 5, 6}, 0, {0, 0, 0, 0}, kNo},
      {{41, 32, 24, 2, 22, 19}, 2, {0, 0, 0, 0}, kNo},
      {{10, 17, 11, 22, 5, 16}, 3, {1, 0, 0, 0}, kYes},
      {{9, 10, 14, 16, 17, 27}, 4, {0, 1, 0, 0}, kYes},
      {{36, 41, 27, 10, 9, 22}, 5, {0, 0, 1, 0}, kYes},
      {{41, 27, 22, 16, 10, 9}, 6, {0, 0, 0, 1}, kYes},
      {{9, 1, 2, 3, 4, 5}, 1, {0, 0, 0, 0}, kNo},
  }};
  for (const Case& c : kCases) {
    ProgramState state;
    state.SelectedList = List({9, 10, 16, 22, 27, 41});
    state.DrawnList = List(c.drawn);
    // Set beforehand because CountHits leaves the flag as it was below three hits.
    state.WinFlag = kNo;
    CountingTrap trap;
    CountHits(state, trap);
    EXPECT_EQ(state.HitCount, c.hits);
    EXPECT_EQ(state.HitTally, c.tallies);
    EXPECT_EQ(state.WinFlag, c.winFlag);
    // Always 48, from no hits to six: the 36 pairs are all compared, even after a match.
    EXPECT_EQ(trap.polls, 1u + 6u + 36u + 4u + 1u);
  }
}

TEST(CountHits, IgnoresTheOrderOfEitherList) {
  std::array<int, 6> drawn{36, 41, 27, 10, 9, 22};
  std::array<int, 6> selected{9, 10, 16, 22, 27, 41};
  for (int turn = 0; turn < 20; ++turn) {
    // Reordering keeps the same numbers, so 36 stays the only miss. The selected list starts
    // ascending, so its first step back wraps round to descending order.
    std::next_permutation(drawn.begin(), drawn.end());
    std::prev_permutation(selected.begin(), selected.end());
    ProgramState state;
    state.SelectedList = List(selected);
    state.DrawnList = List(drawn);
    CountingTrap trap;
    CountHits(state, trap);
    EXPECT_EQ(state.HitCount, 5);
  }
}

TEST(CountHits, LeavesTheFlagAloneBelowThreeHits) {
  ProgramState state;
  state.SelectedList = List({9, 10, 16, 22, 27, 41});
  state.DrawnList = List({1, 2, 3, 4, 9, 10});
  state.WinFlag = "";  // whatever the driver left
  CountingTrap trap;
  CountHits(state, trap);
  EXPECT_EQ(state.HitCount, 2);
  EXPECT_EQ(state.WinFlag, "");
}

}  // namespace
}  // namespace talmorven::sim
