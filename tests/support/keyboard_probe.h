// Looks into the emulated keyboard's ring without taking a key from it.
#pragma once

#include <atomic>

#include "platform/keyboard.h"

namespace talmorven::testing {

struct KeyboardProbe {
  static bool HasKey(const platform::Keyboard& keyboard) {
    return keyboard.head_.load(std::memory_order_acquire) != keyboard.tail_.load(std::memory_order_acquire);
  }
};

}  // namespace talmorven::testing
