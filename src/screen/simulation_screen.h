// The simulator's fixed 40-column screen: the title, the player's
// combination, the count with the latest drawing, the four tallies, the last
// winning drawing, the exit bar and the end message. Each operation is a
// table of steps (screen/steps.h); the tables are in simulation_tables.h.
//
// The two operations that run after every drawing keep their fields as values
// (screen/deferred_fields.h), written out when the console asks for a frame,
// before any other operation, when the run ends and on WritePending.
#pragma once

#include <array>
#include <cstddef>

#include "screen/deferred_fields.h"
#include "screen/printer.h"
#include "screen/step_runner.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

class SimulationScreen final : public sim::SimulationView, public PendingWrites {
 public:
  // Puts its deferred fields in the text screen's pending writes while it lives.
  SimulationScreen(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap);
  ~SimulationScreen();
  SimulationScreen(const SimulationScreen&) = delete;
  SimulationScreen& operator=(const SimulationScreen&) = delete;

  // 40 columns, yellow on brown with a light cyan border, key line off.
  void PrepareScreen() override;
  // Clears the screen and draws the title, the player's combination, the headings and the exit bar.
  void ShowStartScreen(const sim::Combination& selected) override;
  // Rewrites the count, the drawing as drawn and the four tallies.
  void ShowDrawResult(sim::Single drawCount, const sim::Combination& drawn, const sim::Tallies& tallies) override;
  // Writes the hit count and the sorted drawing in the winning row.
  void ShowWinningDraw(sim::Single hitCount, const sim::Combination& sorted) override;
  // Writes "THE END" below the winning row.
  void ShowEndMessage() override;
  // Gives back an 80-column screen cleared brown on brown.
  void RestoreScreen() override;

  // Writes the deferred fields that changed into video memory, with frames held; TextScreen::WritePending calls it.
  void WriteOut() override { deferred_.WriteOut(); }

 private:
  // Writes out the deferred fields, then runs a table at once.
  template <class A, std::size_t kSteps, std::size_t kArguments>
  void RunNow(const Actions<A, kSteps, kArguments>& table, const std::array<sim::Single, kArguments>& arguments);

  TextScreen& screen_;
  StepRunner runner_;
  DeferredFields deferred_;
};

}  // namespace talmorven::screen
