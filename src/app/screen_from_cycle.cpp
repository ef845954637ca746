#include "app/screen_from_cycle.h"

#include "app/simulator.h"

namespace talmorven::app {

std::optional<platform::ProcessExit> ShowScreenOf(platform::Machine& machine, const sim::ScreenValues& values) {
  Simulator<> simulator(machine);
  screen::SimulationScreen& screen = simulator.Screen();
  try {
    simulator.Lifecycle().StartProgram();
    screen.PrepareScreen();
    screen.ShowStartScreen(values.selected);
    // Each field shows its latest value whatever came before: values never shrink.
    const bool lastIsWin = values.lastWin != 0 && values.lastWin == values.drawing;
    if (values.lastWin != 0 && !lastIsWin) screen.ShowWinningDraw(values.hits, values.winning);
    screen.ShowDrawResult(values.count, values.drawn, values.tallies);
    if (lastIsWin) screen.ShowWinningDraw(values.hits, values.winning);
    simulator.Flush();
  } catch (const platform::ProcessExit& exit) {
    return exit;
  }
  return std::nullopt;
}

}  // namespace talmorven::app
