// The exit-key trap's flags, which only the tests look at.
#pragma once

#include "platform/keyboard.h"
#include "runtime/key_trap.h"

namespace talmorven::testing {

struct KeyTrapFlags {
  bool enabled, suspended, pending, ready;
  friend bool operator==(const KeyTrapFlags&, const KeyTrapFlags&) = default;
};

struct KeyTrapProbe {
  // The flags as they stand, read with key-down handling held off as the trap changes them.
  static KeyTrapFlags FlagsOf(runtime::KeyTrap& trap) {
    const platform::Keyboard::HoldKeyDowns hold(trap.keyboard_);
    return {trap.enabled_, trap.suspended_, trap.pending_, trap.ready_.load(std::memory_order_relaxed)};
  }
};

}  // namespace talmorven::testing
