// A stand-in for whoever watches the screen operations of a run (the pacing
// of the full-screen run, PacedView; a test; the benchmark): a view that
// passes each operation on. The simulator binds it to its own screen (Seams);
// a watcher overrides only what it watches.
#pragma once

#include "sim/interfaces.h"

namespace talmorven::app {

class ForwardingView : public sim::SimulationView {
 public:
  void PrepareScreen() override { inner->PrepareScreen(); }
  void ShowStartScreen(const sim::Combination& selected) override { inner->ShowStartScreen(selected); }
  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    inner->ShowDrawResult(count, drawn, tallies);
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
    inner->ShowWinningDraw(hits, sorted);
  }
  void ShowEndMessage() override { inner->ShowEndMessage(); }
  void RestoreScreen() override { inner->RestoreScreen(); }

  sim::SimulationView* inner = nullptr;  // the simulator's screen, once bound

 protected:
  ~ForwardingView() = default;
};

}  // namespace talmorven::app
