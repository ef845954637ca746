// Drawings per second of the whole run: the real driver, exit-key trap and
// simulator's screen over the in-memory machine, beside the core alone.
//
// The screen is redrawn after every drawing, so its cost should stay at or
// below that of the drawing itself: the whole run at least half as fast as
// the core. The counter `whole_to_core` gives that ratio from one paired
// measurement in this process; the label says whether the target holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "app/simulator.h"
#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "sim/driver.h"

namespace talmorven {
namespace {

constexpr std::int64_t kDrawings = 1'000'000;
constexpr double kTargetRatio = 0.5;

struct StopRun {};

// Forwards to `inner` (or to nothing) and stops the run after a fixed number of drawings.
class StoppingView final : public sim::SimulationView {
 public:
  StoppingView(sim::SimulationView* forward, std::int64_t limit) : inner(forward), limit_(limit) {}
  void PrepareScreen() override {
    if (inner != nullptr) inner->PrepareScreen();
  }
  void ShowStartScreen(const sim::Combination& s) override {
    if (inner != nullptr) inner->ShowStartScreen(s);
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    if (inner != nullptr) {
      inner->ShowDrawResult(count, drawn, tallies);
    } else {
      benchmark::DoNotOptimize(count);
      benchmark::DoNotOptimize(drawn);
    }
    if (++draws_ == limit_) throw StopRun{};
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
    if (inner != nullptr) inner->ShowWinningDraw(hits, sorted);
  }
  void ShowEndMessage() override {}
  void RestoreScreen() override {}

  sim::SimulationView* inner;

 private:
  std::int64_t limit_;
  std::int64_t draws_ = 0;
};

// The core's start and end: nothing to start, and the end stops the run.
class BenchLifecycle final : public sim::ProgramLifecycle {
 public:
  void StartProgram() override {}
  [[noreturn]] void EndProgram() override { throw StopRun{}; }
};

// Runs `drawings` drawings: the whole program, or the core alone over a view that draws nothing.
void RunDrawings(std::int64_t drawings, bool withScreen) {
  platform::Machine machine;
  try {
    if (withScreen) {
      StoppingView view(nullptr, drawings);
      app::Simulator<> simulator(machine, {.view = &view});
      view.inner = &simulator.Screen();
      simulator.Run();
    } else {
      runtime::KeyTrap trap(machine.keyboard);
      StoppingView view(nullptr, drawings);
      BenchLifecycle program;
      sim::RandomGenerator generator;
      sim::Driver<> driver(view, trap, program, generator);
      driver.Run();
    }
  } catch (const StopRun&) {
  }
  benchmark::DoNotOptimize(machine.video.ReadCell(10, 9));
}

// Seconds one run of `drawings` drawings takes.
double SecondsFor(std::int64_t drawings, bool withScreen) {
  const auto start = std::chrono::steady_clock::now();
  RunDrawings(drawings, withScreen);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WholeRunDrawings(benchmark::State& state) {
  for (auto _ : state) RunDrawings(kDrawings, true);
  state.SetItemsProcessed(state.iterations() * kDrawings);
  // Paired, alternating runs outside the timed loop, best of three each.
  double core = 1e9, whole = 1e9;
  for (int i = 0; i < 3; ++i) {
    core = std::min(core, SecondsFor(kDrawings, false));
    whole = std::min(whole, SecondsFor(kDrawings, true));
  }
  const double ratio = core / whole;
  state.counters["whole_to_core"] = ratio;
  state.SetLabel(ratio >= kTargetRatio ? "target met: screen costs at most the drawing"
                                       : "BELOW TARGET: the screen costs more than the drawing");
}
BENCHMARK(WholeRunDrawings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talmorven
