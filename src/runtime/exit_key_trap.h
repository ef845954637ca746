// The F1 trap and keyboard reading over the emulated keyboard.
//
// Key-downs arrive on the console thread, polls on the program thread. Every
// flag change happens under one lock; the poll's fast path reads `ready` alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/keyboard.h"
#include "sim/interfaces.h"

namespace talmorven::runtime {

class ExitKeyTrap final : public sim::ExitKeyTrap,
                          public platform::KeyDownHook,
                          public platform::BreakHook {
 public:
  explicit ExitKeyTrap(platform::Keyboard& keyboard) : keyboard_(keyboard) {}

  void ArmExitKey(sim::ExitHandler& handler) override;
  sim::KeyText ReadKeyNoWait() override;
  void PauseForKeys() override;

  // Keyboard entry points: consume F1 while enabled; remember a break request.
  bool OnKeyDown(std::uint8_t keyNumber) override;
  void OnBreakRequest() override;

  // The flags, for tests and for the program's end.
  struct Flags {
    bool enabled, suspended, pending, ready;
    friend bool operator==(const Flags&, const Flags&) = default;
  };
  Flags CurrentFlags() const;

 private:
  void ActOnPress() override;

  platform::Keyboard& keyboard_;
  mutable std::mutex lock_;  // makes each flag change indivisible
  bool enabled_ = false;
  bool suspended_ = false;
  bool pending_ = false;
  sim::ExitHandler* handler_ = nullptr;
  std::atomic<bool> breakRequested_{false};
};

}  // namespace talmorven::runtime
