// A trap that stands between the program and its exit-key trap, for whoever
// watches every poll (a test, the benchmark): each poll takes the slow path,
// where AtPoll runs before the real trap is polled, so F1 still ends the run
// at that poll. The simulator takes it as its polls seam; the watcher is
// pointed at the simulator's own trap once both exist.
#pragma once

#include "sim/interfaces.h"

namespace talmorven::testing {

class ForwardingTrap : public sim::ExitKeyTrap {
 public:
  ForwardingTrap() { ready_.store(true); }
  void ArmExitKey(sim::ExitHandler& handler) override { inner->ArmExitKey(handler); }
  sim::KeyText ReadKeyNoWait() override { return inner->ReadKeyNoWait(); }
  void PauseForKeys() override { inner->PauseForKeys(); }

  sim::ExitKeyTrap* inner = nullptr;  // the simulator's trap, which the keyboard hook feeds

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

}  // namespace talmorven::testing
