// The F1 trap and keyboard reading over the emulated keyboard.
//
// Key-downs arrive asynchronously, polls come from the program. Every flag
// change happens with key-down handling held off (OnKeyDown itself runs so);
// the poll's fast path reads `ready` alone.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/keyboard.h"
#include "sim/interfaces.h"

namespace talmorven::testing {
struct KeyTrapProbe;
}  // namespace talmorven::testing

namespace talmorven::runtime {

// The exit-key trap the driver polls, hooked into the emulated keyboard.
class KeyTrap final : public sim::ExitKeyTrap, public platform::KeyDownHook, public platform::BreakHook {
 public:
  explicit KeyTrap(platform::Keyboard& keyboard) : keyboard_(keyboard) {}

  // Enables the trap, then binds the handler: the two steps below.
  void ArmExitKey(sim::ExitHandler& handler) override;
  // The steps of arming, apart so that a test can press F1 between them.
  void EnableExitKey();
  void BindExitKey(sim::ExitHandler& handler);
  sim::KeyText ReadKeyNoWait() override;
  void PauseForKeys() override;

  // Keyboard entry points: consume F1 while enabled; remember a break request.
  bool OnKeyDown(std::uint8_t keyNumber) override;
  void OnBreakRequest() override;

  // Whether the exit key was acted on (the trap is suspended from then on):
  // a run that ends after it ended by F1, not by itself.
  bool ExitKeyActedOn() {
    const platform::Keyboard::HoldKeyDowns hold(keyboard_);
    return suspended_;
  }

 private:
  // The tests read the flags; the run only acts on them.
  friend struct testing::KeyTrapProbe;

  void ActOnPress() override;

  platform::Keyboard& keyboard_;
  bool enabled_ = false;
  bool suspended_ = false;
  bool pending_ = false;
  sim::ExitHandler* handler_ = nullptr;
  std::atomic<bool> breakRequested_{false};
};

}  // namespace talmorven::runtime
