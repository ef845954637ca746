// The whole program over the in-memory machine: the real driver, screen,
// trap and program start and end, with a view decorator through which a test
// injects keys or stops the run at chosen moments.
#pragma once

#include <functional>
#include <optional>

#include "app/forwarding_view.h"
#include "app/simulator.h"
#include "platform/machine.h"
#include "support/fakes.h"

namespace talmorven::testing {

// Forwards every operation to the real screen, calling the test's hooks first.
class HookedView final : public app::ForwardingView {
 public:
  void PrepareScreen() override {
    if (beforePrepare) beforePrepare();
    ForwardingView::PrepareScreen();
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
    if (beforeDraw) beforeDraw(count);
    ForwardingView::ShowDrawResult(count, d, t);
  }
  void ShowEndMessage() override {
    ForwardingView::ShowEndMessage();
    if (afterEndMessage) afterEndMessage();
  }

  std::function<void()> beforePrepare;
  std::function<void(sim::Single)> beforeDraw;
  std::function<void()> afterEndMessage;
};

// The whole program, wired by the simulator, over an in-memory machine
// launched in the given display mode, watched through a hooked view.
template <class Generator = sim::RandomGenerator>
struct InMemoryRun {
  explicit InMemoryRun(std::uint8_t launchMode = 3, Generator g = Generator())
      : simulator(machine, {.view = &view}, std::move(g)) {
    view.inner = &simulator.Screen();
    machine.video.SetMode(launchMode);
  }

  // Runs to the end; returns how the process ended, or nothing if a hook threw StopRun.
  std::optional<platform::ProcessExit> Run() {
    try {
      return simulator.Run();
    } catch (const StopRun&) {
    }
    return std::nullopt;
  }
  void PressF1() { machine.keyboard.KeyDown(platform::keys::kF1, 0); }
  // The screen as a frame would show it now: writes put off are carried out first.
  platform::Frame Screen() {
    simulator.Flush();
    return machine.video.Capture();
  }
  const sim::ProgramState& State() const { return simulator.State(); }

  platform::Machine machine;
  HookedView view;
  app::Simulator<Generator> simulator;
  runtime::KeyTrap& trap = simulator.Trap();
  screen::SimulationScreen& screen = simulator.Screen();
  const screen::TextScreen& text = simulator.Text();
  runtime::Program& program = simulator.Lifecycle();
};

// The scripted numbers for a run whose first drawing hits all six numbers.
inline ScriptedGenerator SixHitsAtDrawing(int drawing) {
  std::vector<int> script{41, 9, 27, 10, 22, 16};  // the pick
  for (int n = 1; n < drawing; ++n) script.insert(script.end(), {1, 2, 3, 4, 5, 6});
  script.insert(script.end(), {22, 27, 9, 41, 16, 10});
  return ScriptedGenerator(script);
}

}  // namespace talmorven::testing
