// Stand-ins for whoever watches a run (the pacing of the full-screen run,
// PacedView; a test; the benchmark): a view that passes each screen operation
// on, and a trap that passes each poll on. The simulator binds both to its own
// parts (Seams); a watcher overrides only what it watches.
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

// Every poll takes the slow path, where AtPoll runs before the real trap is
// polled, so F1 still ends the run at that poll.
class ForwardingTrap : public sim::ExitKeyTrap {
 public:
  ForwardingTrap() { ready_.store(true); }
  void ArmExitKey(sim::ExitHandler& handler) override { inner->ArmExitKey(handler); }
  sim::KeyText ReadKeyNoWait() override { return inner->ReadKeyNoWait(); }
  void PauseForKeys() override { inner->PauseForKeys(); }

  sim::ExitKeyTrap* inner = nullptr;  // the simulator's trap, which the keyboard hook feeds, once bound

 protected:
  ~ForwardingTrap() = default;
  // What the watcher does at every poll.
  virtual void AtPoll() {}

 private:
  void ActOnPress() override {
    AtPoll();
    inner->PollExitKey();
  }
};

}  // namespace talmorven::app
