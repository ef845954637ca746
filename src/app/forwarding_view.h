// A stand-in for the screen operations that passes each one on to another
// view; whoever watches a run (a test, the benchmark, the run without a
// terminal) overrides only the operations it watches.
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

  sim::SimulationView* inner = nullptr;  // set once the view passed on to exists

 protected:
  ~ForwardingView() = default;
};

}  // namespace talmorven::app
