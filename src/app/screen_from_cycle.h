// The screen after any drawing without running to it: the values from the
// drawings' first cycle (sim/cycle.h), shown by the simulator's own screen.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine.h"
#include "platform/process.h"
#include "sim/cycle.h"

namespace talmorven::app {

// Shows on `machine` the screen the run shows once drawing `values.drawing`
// is complete: the program's start, the start screen, then the last winning
// drawing's row and the latest result in the order the run writes them, and
// the end message after six hits.
// Returns how the process ended instead, should it end (a run-time error).
std::optional<platform::ProcessExit> ShowScreenOf(platform::Machine& machine, const sim::ScreenValues& values);

}  // namespace talmorven::app
