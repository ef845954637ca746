// The whole program over the in-memory machine: the real driver, screen,
// trap and program start and end, with a view decorator through which a test
// injects keys or stops the run at chosen moments.
#pragma once

#include <functional>
#include <optional>

#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "runtime/program.h"
#include "screen/printer.h"
#include "screen/simulation_screen.h"
#include "screen/text_screen.h"
#include "sim/driver.h"
#include "support/fakes.h"

namespace talmorven::testing {

// Forwards every operation to the real screen, calling the test's hooks first.
class HookedView final : public sim::SimulationView {
 public:
  explicit HookedView(sim::SimulationView& inner) : inner_(inner) {}
  void PrepareScreen() override {
    if (beforePrepare) beforePrepare();
    inner_.PrepareScreen();
  }
  void ShowStartScreen(const sim::Combination& s) override { inner_.ShowStartScreen(s); }
  void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
    if (beforeDraw) beforeDraw(count);
    inner_.ShowDrawResult(count, d, t);
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& s) override { inner_.ShowWinningDraw(hits, s); }
  void ShowEndMessage() override {
    inner_.ShowEndMessage();
    if (afterEndMessage) afterEndMessage();
  }
  void RestoreScreen() override { inner_.RestoreScreen(); }

  std::function<void()> beforePrepare;
  std::function<void(sim::Single)> beforeDraw;
  std::function<void()> afterEndMessage;

 private:
  sim::SimulationView& inner_;
};

template <class Generator = sim::RandomGenerator>
struct InMemoryRun {
  explicit InMemoryRun(std::uint8_t launchMode = 3, Generator g = Generator()) : generator(std::move(g)) {
    machine.video.SetMode(launchMode);
  }

  // Runs to the end; returns how the process ended, or nothing if a hook threw StopRun.
  std::optional<platform::ProcessExit> Run() {
    try {
      driver.Run();
    } catch (const platform::ProcessExit& exit) {
      return exit;
    } catch (const StopRun&) {
    }
    return std::nullopt;
  }
  void PressF1() { machine.keyboard.KeyDown(platform::keys::kF1, 0); }
  platform::Frame Screen() const { return machine.video.Capture(); }

  platform::Machine machine;
  screen::TextScreen text{machine.video, machine.process};
  screen::Printer printer{text};
  runtime::KeyTrap trap{machine.keyboard};
  screen::SimulationScreen screen{text, printer, trap};
  HookedView view{screen};
  runtime::Program program{machine, text, printer, trap};
  Generator generator;
  sim::Driver<Generator> driver{view, trap, program, generator};
};

// The scripted numbers for a run whose first drawing hits all six numbers.
inline ScriptedGenerator SixHitsAtDrawing(int drawing) {
  std::vector<int> script{41, 9, 27, 10, 22, 16};  // the pick
  for (int n = 1; n < drawing; ++n) script.insert(script.end(), {1, 2, 3, 4, 5, 6});
  script.insert(script.end(), {22, 27, 9, 41, 16, 10});
  return ScriptedGenerator(script);
}

}  // namespace talmorven::testing
