// Runs the screen's tables of steps on the text screen, polling the exit key
// before every action and after the last. Each action is written at once,
// with frames held, and the cursor handed to the display after it: a frame
// shows the screen between steps, never inside one.
//
// The two operations after every drawing do not run here: their fields are
// kept as values (screen/deferred_fields.h).
#pragma once

#include <array>
#include <span>

#include "screen/printer.h"
#include "screen/steps.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

class StepRunner final {
 public:
  // The values a table's number steps print, by argument number.
  using Arguments = std::array<sim::Single, 11>;

  StepRunner(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap)
      : screen_(screen), printer_(printer), trap_(trap) {}

  // Runs a table now.
  void RunNow(std::span<const Step> actions, const Arguments& arguments);

 private:
  // Carries out one action on the text screen.
  void Apply(const Step& action, const Arguments& arguments);

  TextScreen& screen_;
  Printer& printer_;
  sim::ExitKeyTrap& trap_;
};

}  // namespace talmorven::screen
