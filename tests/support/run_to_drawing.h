// The whole run over an in-memory machine, stopped once a chosen drawing is
// complete: what the tests check the screen worked out from the cycle of the
// drawings against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/forwarding_view.h"
#include "sim/game.h"
#include "app/simulator.h"
#include "platform/machine.h"
#include "sim/cycle.h"
#include "support/forwarding_trap.h"
#include "support/stop_run.h"

namespace talmorven::testing {

using app::ForwardingView;
using app::Simulator;

// Told, every so many drawings, how many are done.
class ProgressReport {
 public:
  virtual void Report(std::uint64_t done) = 0;

 protected:
  ~ProgressReport() = default;
};

// Stands between the driver and the screen: counts the drawings and stops
// the run once drawing `last` is complete, that is when the next one is about
// to be shown. The count is its own, in 64 bits:
// the program's count stops at 16,777,216.
class DrawingCounter final : public ForwardingView {
 public:
  DrawingCounter(std::uint64_t last, ProgressReport* progress)
      : last_(last), progress_(progress), checkpoint_(NextCheckpoint(0)) {}

  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    // One compare per drawing; reports and the stop are on the rare path.
    if (++started_ >= checkpoint_) [[unlikely]] Checkpoint();
    ForwardingView::ShowDrawResult(count, drawn, tallies);
  }
 private:
  // The count at which the next report or the stop is due.
  std::uint64_t NextCheckpoint(std::uint64_t now) const {
    if (progress_ == nullptr) return last_ + 1;
    return std::min(last_ + 1, now + sim::kReportEvery);
  }
  // Stops the run past the last drawing, or reports progress.
  void Checkpoint() {
    if (started_ > last_) throw StopRun{};
    progress_->Report(started_ - 1);
    checkpoint_ = NextCheckpoint(started_);
  }

  std::uint64_t last_;
  ProgressReport* progress_;
  std::uint64_t started_ = 0;  // drawings whose result the driver has begun to show
  std::uint64_t checkpoint_;
};

// Stops the run in the final wait, when no key is waiting: from then on the
// screen stays as it is until a key comes. Its polls never act on F1, which
// a run stopped at a drawing is never sent.
class StopInTheWait : public ForwardingTrap {
 public:
  StopInTheWait() { ready_.store(false); }
  void PauseForKeys() override { throw StopRun{}; }
};

// Runs the program of `game` over `machine` until drawing `last` is complete,
// or to the final wait if six hits come first, and brings video memory up to
// date; `watch`, if given, sees what the screen is
// handed up to then. Returns how the process ended instead, should it end
// first (a run-time error).
template <class Generator = sim::RandomGenerator>
std::optional<platform::ProcessExit> RunToDrawing(platform::Machine& machine, std::uint64_t last,
                                                  ProgressReport* progress = nullptr,
                                                  Generator generator = Generator(), ForwardingView* watch = nullptr,
                                                  const sim::Game& game = {}) {
  DrawingCounter counter(last, progress);
  StopInTheWait wait;
  Simulator<Generator> simulator(machine, {.view = &counter, .polls = &wait}, std::move(generator), game);
  wait.inner = &simulator.Trap();
  // The simulator binds the counter to its screen; a watcher goes in between.
  if (watch != nullptr) {
    watch->inner = counter.inner;
    counter.inner = watch;
  }
  try {
    return simulator.Run();
  } catch (const StopRun&) {
    simulator.WritePending();
  }
  return std::nullopt;
}

}  // namespace talmorven::testing
