// Drawings per second: the simulation core alone, over a view that draws nothing.
#include <benchmark/benchmark.h>

#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "sim/driver.h"

namespace talmorven {
namespace {

// Times whole runs of the driver with a real key trap and generator, while the view and the
// lifecycle do no work. A run ends when one of these two throws StopRun through the driver, which
// the benchmark catches as the normal end.
struct StopRun {};

// Counts drawings and stops the run after a fixed number.
class NullView final : public sim::SimulationView {
 public:
  explicit NullView(std::int64_t limit) : limit_(limit) {}
  void PrepareScreen() override {}
  void ShowStartScreen(const sim::Combination&) override {}
  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies&) override {
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(drawn);
    // Counts before comparing, so a limit of 1,000,000 throws within the millionth call.
    if (++draws_ == limit_) throw StopRun{};
  }
  void ShowWinningDraw(sim::Single, const sim::Combination&) override {}
  void ShowEndMessage() override {}
  void RestoreScreen() override {}

 private:
  std::int64_t limit_;
  std::int64_t draws_ = 0;
};

struct NoLifecycle final : sim::ProgramLifecycle {
  void StartProgram() override {}
  // A [[noreturn]] function must not return, so it leaves by the same exception.
  [[noreturn]] void EndProgram() override { throw StopRun{}; }
};

void CoreDrawings(benchmark::State& state) {
  constexpr std::int64_t kDrawings = 1'000'000;
  for (auto _ : state) {
    // Built afresh in each iteration, so no run inherits state; this set-up is timed too.
    platform::Keyboard keyboard;
    runtime::KeyTrap trap(keyboard);
    NullView view(kDrawings);
    NoLifecycle program;
    sim::RandomGenerator generator;
    sim::Driver<> driver(view, trap, program, generator);
    try {
      driver.Run();
    } catch (const StopRun&) {
    }
  }
  state.SetItemsProcessed(state.iterations() * kDrawings);
}
BENCHMARK(CoreDrawings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talmorven

BENCHMARK_MAIN();
