/*
 * Turns each simulator operation into a run of its compile-time table. The two result operations
 * only store their numbers in the deferred fields; the others first write those fields out, then
 * run their steps at once, so video memory changes in call order.
 */
#include "screen/simulation_screen.h"

#include <array>

#include "screen/simulation_tables.h"

namespace talmorven::screen {

using namespace tables;

SimulationScreen::SimulationScreen(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap)
    : screen_(screen),
      runner_(screen, printer, trap),
      deferred_(screen, printer, trap, {kDrawResultDeferred.fields, kWinningDrawDeferred.fields}) {
  // Comes last, once deferred_ exists, because WriteOut goes through it.
  screen_.SetPendingWrites(this);
}

SimulationScreen::~SimulationScreen() { screen_.SetPendingWrites(nullptr); }

template <class A, std::size_t kSteps, std::size_t kArguments>
void SimulationScreen::RunNow(const Actions<A, kSteps, kArguments>& table,
                              const std::array<sim::Single, kArguments>& arguments) {
  // Stored fields must land first: written after a table that clears the screen, they would
  // reappear on it.
  deferred_.WriteOut();
  runner_.RunNow(table, arguments);
}

void SimulationScreen::PrepareScreen() { RunNow(kPrepareActions, {}); }

void SimulationScreen::ShowStartScreen(const sim::Combination& selected) { RunNow(kStartScreenActions, selected); }

void SimulationScreen::ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn,
                                      const sim::Tallies& tallies) {
  using enum DrawResultArgument;
  // Arguments are picked at compile time by distance from their group's first: kFourHits is 8 and
  // kThreeHits 7, so it reads tally 1.
  deferred_.Run<kDrawResultDeferred>([&]<DrawResultArgument kArgument>() {
    if constexpr (kArgument == kCount) return drawCount;
    else if constexpr (kArgument < kThreeHits) return std::get<ArgumentNumber(kArgument) - ArgumentNumber(kDrawn)>(drawn);
    else return std::get<ArgumentNumber(kArgument) - ArgumentNumber(kThreeHits)>(tallies);
  });
}

void SimulationScreen::ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) {
  using enum WinningDrawArgument;
  // The hit count's foreground is fixed in the table from the pen kDrawResultDeferred ends with,
  // so a whole ShowDrawResult must come before.
  deferred_.Run<kWinningDrawDeferred>([&]<WinningDrawArgument kArgument>() {
    if constexpr (kArgument == kHits) return hitCount;
    else return std::get<ArgumentNumber(kArgument) - ArgumentNumber(kSorted)>(sorted);
  });
}

void SimulationScreen::ShowEndMessage() { RunNow(kEndMessageActions, {}); }

void SimulationScreen::RestoreScreen() { RunNow(kRestoreActions, {}); }

}  // namespace talmorven::screen
