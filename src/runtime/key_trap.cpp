#include "runtime/key_trap.h"

#include <chrono>

namespace talmorven::runtime {

namespace {
constexpr char kBreakCharacter = 3;
// How long one pass of the final wait gives up the processor when no key comes.
constexpr std::chrono::milliseconds kPause{20};
}  // namespace

void KeyTrap::ArmExitKey(sim::ExitHandler& handler) {
  EnableExitKey();
  BindExitKey(handler);
}

void KeyTrap::EnableExitKey() {
  const platform::Keyboard::HoldKeyDowns hold(keyboard_);
  enabled_ = true;
  suspended_ = false;
}

void KeyTrap::BindExitKey(sim::ExitHandler& handler) {
  const platform::Keyboard::HoldKeyDowns hold(keyboard_);
  handler_ = &handler;
  // A press caught between enabling and binding is acted on at the next poll.
  if (pending_) ready_.store(true, std::memory_order_release);
}

void KeyTrap::ActOnPress() {
  sim::ExitHandler* handler = nullptr;
  {
    const platform::Keyboard::HoldKeyDowns hold(keyboard_);
    ready_.store(false, std::memory_order_relaxed);
    pending_ = false;
    suspended_ = true;
    handler = handler_;
  }
  if (handler != nullptr) handler->ExitKeyHandler();
}

// The keyboard calls this with key-down handling held off, so it is one indivisible step.
bool KeyTrap::OnKeyDown(std::uint8_t keyNumber) {
  if (keyNumber != platform::keys::kF1 || !enabled_) return false;
  if (!pending_) {
    pending_ = true;
    if (!suspended_ && handler_ != nullptr) ready_.store(true, std::memory_order_release);
  }
  return true;
}

void KeyTrap::OnBreakRequest() { breakRequested_.store(true, std::memory_order_release); }

sim::KeyText KeyTrap::ReadKeyNoWait() {
  sim::KeyText text;
  if (breakRequested_.exchange(false, std::memory_order_acq_rel)) {
    text.chars[0] = kBreakCharacter;
    text.length = 1;
    return text;
  }
  const auto key = keyboard_.TakeKey();
  if (!key) return text;
  if (key->character != 0) {
    text.chars[0] = static_cast<char>(key->character);
    text.length = 1;
  } else {
    text.chars = {0, static_cast<char>(key->keyNumber)};
    text.length = 2;
  }
  return text;
}

void KeyTrap::PauseForKeys() { keyboard_.WaitForActivity(kPause); }

}  // namespace talmorven::runtime
