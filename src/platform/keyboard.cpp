/*
 * Carries key-downs from the device thread to the program thread. KeyDown offers a key to the
 * hook, queues it if refused, then raises the event count that WaitForActivity waits on. Consumed
 * and dropped keys count too, so a wake-up does not promise that TakeKey finds a key.
 */
#include "platform/keyboard.h"

namespace talmorven::platform {

std::optional<TypedKey> Keyboard::TakeKey() {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
  const std::uint16_t packed = ring_[head].load(std::memory_order_relaxed);
  // Released only after the slot was read, so Queue cannot reuse it too early.
  head_.store((head + 1) % ring_.size(), std::memory_order_release);
  return TypedKey{static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8)};
}

void Keyboard::KeyDown(std::uint8_t keyNumber, std::uint8_t character) {
  {
    const HoldKeyDowns hold(*this);
    KeyDownHook* hook = keyDownHook_.load();
    if (hook == nullptr || !hook->OnKeyDown(keyNumber)) Queue(keyNumber, character);
  }
  Signal();
}

void Keyboard::Queue(std::uint8_t keyNumber, std::uint8_t character) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t next = (tail + 1) % ring_.size();
  // One slot stays empty to tell full from empty: with 33 slots, head 0 and tail 32 give next 0,
  // and the key is dropped.
  if (next == head_.load(std::memory_order_acquire)) return;
  ring_[tail].store(static_cast<std::uint16_t>(character | keyNumber << 8), std::memory_order_relaxed);
  tail_.store(next, std::memory_order_release);
}

void Keyboard::BreakRequest() {
  if (BreakHook* hook = breakHook_.load()) hook->OnBreakRequest();
  Signal();
}

bool Keyboard::WaitForActivity(std::chrono::milliseconds limit) { return WaitForActivity(Events(), limit); }

std::uint64_t Keyboard::Events() {
  const std::lock_guard lock(activityLock_);
  return events_;
}

bool Keyboard::WaitForActivity(std::uint64_t seen, std::chrono::nanoseconds limit) {
  if (waitHook_ != nullptr) {
    // Waits once, without a loop, so a hook that returns early can yield false before the limit.
    if (Events() == seen) waitHook_->Wait(limit);
    return Events() != seen;
  }
  std::unique_lock lock(activityLock_);
  return activity_.wait_for(lock, limit, [&] { return events_ != seen; });
}

void Keyboard::Signal() {
  {
    const std::lock_guard lock(activityLock_);
    ++events_;
  }
  activity_.notify_all();
}

}  // namespace talmorven::platform
