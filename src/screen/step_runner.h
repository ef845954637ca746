// Runs the screen's tables of steps on the text screen, polling the exit key
// before every action and after the last. Each action is written at once,
// with frames held, and the cursor handed to the display after it: a frame
// shows the screen between steps, never inside one.
//
// The two operations after every drawing do not run here: their fields are
// kept as values (screen/deferred_fields.h).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "screen/printer.h"
#include "screen/steps.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

class StepRunner final {
 public:
  StepRunner(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap)
      : screen_(screen), printer_(printer), trap_(trap) {}

  // Runs a table now, with a value for each of its arguments: Flatten has
  // checked that every step's argument is one of them.
  template <class A, std::size_t kSteps, std::size_t kArguments>
  void RunNow(const Actions<A, kSteps, kArguments>& table, const std::array<sim::Single, kArguments>& arguments) {
    Run(table.steps, arguments);
  }

 private:
  void Run(std::span<const Step> actions, std::span<const sim::Single> arguments);
  void Apply(const Step& action, std::span<const sim::Single> arguments);

  TextScreen& screen_;
  Printer& printer_;
  sim::ExitKeyTrap& trap_;
};

}  // namespace talmorven::screen
