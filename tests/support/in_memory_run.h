// The whole program over the in-memory machine: the real driver, screen,
// trap and program start and end, wired by the simulator, with a watching
// view (and, if asked, a watching trap) through which a test injects keys,
// looks at the screen or stops the run at chosen moments.
#pragma once

#include <functional>
#include <optional>

#include "app/forwarding_view.h"
#include "app/simulator.h"
#include "platform/machine.h"
#include "sim/game.h"
#include "support/fakes.h"
#include "support/poll_trace.h"

namespace talmorven::testing {

enum class Operation { Prepare, Start, DrawResult, WinningDraw, EndMessage, Restore };

// Forwards every operation to the real screen, calling the test's hooks
// before and after it; counts the drawings and can keep chosen ones off the
// screen so that long runs stay fast.
class WatchingView final : public app::ForwardingView {
 public:
  void PrepareScreen() override { Watched(Operation::Prepare, [&] { ForwardingView::PrepareScreen(); }); }
  void ShowStartScreen(const sim::Combination& s) override {
    Watched(Operation::Start, [&] { ForwardingView::ShowStartScreen(s); });
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
    ++drawing;
    lastCount = count;
    lastTallies = t;
    Watched(Operation::DrawResult, [&] {
      if (Shown()) ForwardingView::ShowDrawResult(count, d, t);
    });
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& s) override {
    ++wins;
    Watched(Operation::WinningDraw, [&] {
      if (Shown()) ForwardingView::ShowWinningDraw(hits, s);
    });
  }
  void ShowEndMessage() override { Watched(Operation::EndMessage, [&] { ForwardingView::ShowEndMessage(); }); }
  void RestoreScreen() override { Watched(Operation::Restore, [&] { ForwardingView::RestoreScreen(); }); }

  std::function<void(Operation)> before, after;
  std::function<bool(std::uint64_t)> show;  // which drawings reach the screen; all when unset
  std::uint64_t drawing = 0, wins = 0;     // drawings and winning drawings the driver has shown
  sim::Single lastCount = 0;
  sim::Tallies lastTallies{};

 private:
  bool Shown() const { return !show || show(drawing); }
  template <class Forward>
  void Watched(Operation op, Forward forward) {
    if (before) before(op);
    forward();
    if (after) after(op);
  }
};

// Whether a run's polls go through a watching trap (every poll takes the slow path).
enum class Polls { kDirect, kWatched };

// The whole program of a game, wired by the simulator, over an in-memory
// machine launched in the given display mode.
template <class Generator = sim::RandomGenerator>
struct InMemoryRun {
  explicit InMemoryRun(std::uint8_t launchMode = 3, Generator g = Generator(), Polls watch = Polls::kDirect,
                       const sim::Game& game = {})
      : simulator(machine, {.view = &view, .polls = watch == Polls::kWatched ? &polls : nullptr}, std::move(g),
                  game) {
    polls.inner = &simulator.Trap();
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
  // The screen as a frame would show it now: the deferred fields are rendered first.
  platform::Frame Screen() {
    simulator.WritePending();
    return machine.video.Capture();
  }
  const sim::ProgramState& State() const { return simulator.State(); }

  platform::Machine machine;
  WatchingView view;
  WatchingTrap polls;
  app::Simulator<Generator> simulator;
  runtime::KeyTrap& trap = simulator.Trap();
  screen::SimulationScreen& screen = simulator.Screen();
  const screen::TextScreen& text = simulator.Text();
  runtime::Program& program = simulator.Lifecycle();
};

// The scripted numbers for a run whose drawing `drawing` hits all six numbers.
inline ScriptedGenerator SixHitsAtDrawing(int drawing) {
  std::vector<int> script{41, 9, 27, 10, 22, 16};  // the pick
  for (int n = 1; n < drawing; ++n) script.insert(script.end(), {1, 2, 3, 4, 5, 6});
  script.insert(script.end(), {22, 27, 9, 41, 16, 10});
  return ScriptedGenerator(script);
}

}  // namespace talmorven::testing
