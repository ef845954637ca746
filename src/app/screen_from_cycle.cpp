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
    // Each field shows its latest value whatever came before: values never
    // shrink. Six hits end the run, so they are always the last drawing
    // shown, and "THE END" follows them.
    const std::optional<sim::WinningDrawing>& win = values.lastWinning;
    const bool lastIsWin = win && (win->drawing == values.drawing || win->hits == sim::Single{6});
    if (win && !lastIsWin) screen.ShowWinningDraw(win->hits, win->sorted);
    screen.ShowDrawResult(values.count, values.drawn, values.tallies);
    if (lastIsWin) screen.ShowWinningDraw(win->hits, win->sorted);
    if (values.theEnd) screen.ShowEndMessage();
    simulator.WritePending();
  } catch (const platform::ProcessExit& exit) {
    return exit;
  }
  return std::nullopt;
}

}  // namespace talmorven::app
