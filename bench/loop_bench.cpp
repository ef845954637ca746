// Drawings per second of the plain loop (r), the mask loop (f), and the
// driver's main loop without its screen: bare (no polls) and with every poll
// the program makes. Before any is timed, checks that the loop leaves the
// state the real driver leaves and, with polls, makes exactly the polls the
// whole program makes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "drawing_loop.h"
#include "mask_loop.h"
#include "plain_loop.h"
#include "app/simulator.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "sim/driver.h"
#include "support/fakes.h"
#include "support/poll_trace.h"
#include "whole_run.h"

namespace talmorven::bench {
namespace {

constexpr std::int64_t kDrawings = 1'000'000;

// Forwards to `inner`, if any, and stops the run at the first winning drawing
// once `limit` drawings were drawn, after the screen has shown it.
class StopAtWin final : public app::ForwardingView {
 public:
  explicit StopAtWin(sim::Single limit) : limit_(limit) {}
  void PrepareScreen() override {
    if (inner != nullptr) inner->PrepareScreen();
  }
  void ShowStartScreen(const sim::Combination& s) override {
    if (inner != nullptr) inner->ShowStartScreen(s);
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    if (inner != nullptr) inner->ShowDrawResult(count, drawn, tallies);
    count_ = count;
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
    if (inner != nullptr) inner->ShowWinningDraw(hits, sorted);
    if (count_ >= limit_) throw StopRun{};
  }
  void ShowEndMessage() override {}
  void RestoreScreen() override {}

 private:
  sim::Single limit_;
  sim::Single count_ = 0;
};

struct NoLifecycle final : sim::ProgramLifecycle {
  void StartProgram() override {}
  [[noreturn]] void EndProgram() override { throw StopRun{}; }
};

// Runs the loop to the first winning drawing once `limit` drawings were drawn.
template <class Trap>
void RunToWinAfter(DrawingLoop<Trap>& loop, sim::Single limit) {
  while (loop.State().DrawCount < limit || loop.State().WinFlag != sim::kYes) {
    if (!loop.Run(1)) return;
  }
}

bool SameState(const sim::ProgramState& a, const sim::ProgramState& b) {
  return a.SelectedList == b.SelectedList && a.DrawnList == b.DrawnList && a.DrawCount == b.DrawCount &&
         a.HitCount == b.HitCount && a.HitTally == b.HitTally && a.WinFlag == b.WinFlag;
}

// The real driver's state and generator at the first winning drawing after a
// million drawings, worked out once: what every loop is checked against.
struct DriverAtWin {
  sim::ProgramState state;
  std::uint32_t generator = 0;
};
const DriverAtWin& DriverReference() {
  static const DriverAtWin reference = [] {
    platform::Keyboard keyboard;
    runtime::KeyTrap driverTrap(keyboard);
    StopAtWin view(static_cast<sim::Single>(kDrawings));
    NoLifecycle program;
    sim::RandomGenerator generator;
    sim::Driver<> driver(view, driverTrap, program, generator);
    try {
      driver.Run();
    } catch (const StopRun&) {
    }
    return DriverAtWin{driver.State(), generator.State()};
  }();
  return reference;
}

// Whether the loop and the real driver agree on the state and the generator
// at the first winning drawing after a million drawings.
template <class Trap>
bool LoopMatchesDriver(Trap& trap) {
  DrawingLoop<Trap> loop(trap);
  RunToWinAfter(loop, static_cast<sim::Single>(kDrawings));
  return SameState(loop.State(), DriverReference().state) && loop.Generator().State() == DriverReference().generator;
}

// Whether a loop of the plain kind, stopped at the same drawing, holds what the real driver holds.
bool PlainMatchesDriver(const PlainLoop& p) {
  sim::ProgramState s;
  for (int i = 1; i <= sim::kEntries; ++i) {
    s.SelectedList[i] = p.selected[i];
    s.DrawnList[i] = p.drawn[i];
  }
  s.DrawCount = p.count;
  s.HitCount = static_cast<sim::Single>(p.hits);
  for (int i = 0; i < 4; ++i) s.HitTally[i] = p.tally[i];
  s.WinFlag = p.win ? sim::kYes : sim::kNo;
  return SameState(s, DriverReference().state) && p.seed == DriverReference().generator;
}

// Polls the loop makes up to the first win after `limit` drawings.
std::uint64_t LoopPolls(sim::Single limit) {
  testing::CountingTrap trap;
  DrawingLoop<testing::CountingTrap> loop(trap);
  RunToWinAfter(loop, limit);
  return trap.polls;
}

// Polls the whole program (driver, routines and screen) makes up to the first win after `limit` drawings.
std::uint64_t ProgramPolls(sim::Single limit) {
  platform::Machine machine;
  testing::WatchingTrap trap;
  std::uint64_t polls = 0;
  trap.atPoll = [&polls] { ++polls; };
  StopAtWin view(limit);
  app::Simulator<> simulator(machine, {.view = &view, .polls = &trap});
  trap.inner = &simulator.Trap();
  try {
    simulator.Run();
  } catch (const StopRun&) {
  }
  return polls;
}

// Whether the loop makes as many polls as the whole program over the same
// drawings; start-up cancels in the difference between two stops.
bool PollsMatchProgram() {
  constexpr sim::Single kFrom = 1'000, kTo = 21'000;
  return LoopPolls(kTo) - LoopPolls(kFrom) == ProgramPolls(kTo) - ProgramPolls(kFrom);
}

// Times the loop over `trap`, once it has been checked against the driver.
template <class Trap>
void TimeLoop(benchmark::State& state, Trap& trap) {
  if (!LoopMatchesDriver(trap)) {
    state.SkipWithError("the loop's drawings differ from the driver's");
    return;
  }
  for (auto _ : state) {
    DrawingLoop<Trap> loop(trap);
    loop.Run(kDrawings);
    benchmark::DoNotOptimize(loop.State().HitTally);
  }
  state.SetItemsProcessed(state.iterations() * kDrawings);
}

// (r) The yardstick: the plain loop, checked like the others.
void PlainLoopBench(benchmark::State& state) {
  PlainLoop check;
  PlainStart(&check);
  while (check.count < static_cast<float>(kDrawings) || !check.win) {
    if (!PlainPass(&check)) break;
  }
  if (!PlainMatchesDriver(check)) {
    state.SkipWithError("the plain loop's drawings differ from the driver's");
    return;
  }
  for (auto _ : state) {
    PlainLoop loop;
    PlainStart(&loop);
    PlainRun(&loop, kDrawings);
    benchmark::DoNotOptimize(loop.tally);
  }
  state.SetItemsProcessed(state.iterations() * kDrawings);
}
BENCHMARK(PlainLoopBench)->Name("PlainLoop")->Unit(benchmark::kMillisecond)->UseRealTime();

// (f) Mask and popcount, no polls: the limit.
void MaskLoopBench(benchmark::State& state) {
  PlainLoop check;
  PlainStart(&check);
  while (check.count < static_cast<float>(kDrawings) || !check.win) MaskRun(&check, 1);
  if (!PlainMatchesDriver(check)) {
    state.SkipWithError("the mask loop's drawings differ from the driver's");
    return;
  }
  for (auto _ : state) {
    PlainLoop loop;
    PlainStart(&loop);
    MaskRun(&loop, kDrawings);
    benchmark::DoNotOptimize(loop.tally);
  }
  state.SetItemsProcessed(state.iterations() * kDrawings);
}
BENCHMARK(MaskLoopBench)->Name("MaskLoop")->Unit(benchmark::kMillisecond)->UseRealTime();

// (a) No polls at all: the limit.
void BareLoop(benchmark::State& state) {
  NoPolls trap;
  TimeLoop(state, trap);
}
BENCHMARK(BareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// (a') Every poll the driver, the routines and the screen make, through the program's trap.
void PolledLoop(benchmark::State& state) {
  platform::Keyboard keyboard;
  runtime::KeyTrap keyTrap(keyboard);
  sim::ExitKeyTrap& trap = keyTrap;  // the type the driver polls through
  if (!PollsMatchProgram()) {
    state.SkipWithError("the loop makes another number of polls than the program");
    return;
  }
  TimeLoop(state, trap);
}
BENCHMARK(PolledLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace talmorven::bench

BENCHMARK_MAIN();
