// The emulated PC's keyboard: a key-down hook that may consume a key, the
// typed-key queue and the break-request hook.
//
// The device side (KeyDown, BreakRequest) is driven by one producer, the
// console thread or a test; the queue is taken from by the program thread.
// The queue is a fixed ring of atomics: no lock, no allocation, no data race.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace talmorven::testing {
struct KeyboardProbe;
}  // namespace talmorven::testing

namespace talmorven::platform {

// A typed key: its character code (0 for keys that type none) and key number.
struct TypedKey {
  std::uint8_t character = 0;
  std::uint8_t keyNumber = 0;
  friend bool operator==(const TypedKey&, const TypedKey&) = default;
};

// Key numbers of the keys this PC's keyboard delivers beyond typed characters.
namespace keys {
inline constexpr std::uint8_t kF1 = 59;  // F2 to F10 follow as 60 to 68
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kSpace = 57;
constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(kF1 + n - 1); }
}  // namespace keys

// Sees every key-down before the queue does; returns true to consume the key.
class KeyDownHook {
 public:
  virtual bool OnKeyDown(std::uint8_t keyNumber) = 0;

 protected:
  ~KeyDownHook() = default;
};

// Called when the user asks for a break (Ctrl+C on this machine).
class BreakHook {
 public:
  virtual void OnBreakRequest() = 0;

 protected:
  ~BreakHook() = default;
};

// Gives up the processor in the keyboard's waits, in place of blocking: a
// front whose thread sees key-downs only when it returns to its own event
// loop (a browser page's) lets it run there for a while.
class WaitHook {
 public:
  // Returns once key-downs may have arrived, or after `limit` at most.
  virtual void Wait(std::chrono::nanoseconds limit) = 0;

 protected:
  ~WaitHook() = default;
};

class Keyboard {
 public:
  // Keys beyond this many untaken ones are dropped.
  static constexpr std::size_t kCapacity = 32;

  // Holds off key-down handling while it lives, so that the program can change
  // what the hook shares with it in one indivisible step. Keep it short.
  class HoldKeyDowns {
   public:
    explicit HoldKeyDowns(Keyboard& keyboard) : lock_(keyboard.delivery_) {}

   private:
    std::lock_guard<std::mutex> lock_;
  };

  // --- program side ---
  // Installs a hook (nullptr for none) and returns the one it replaces.
  KeyDownHook* SetKeyDownHook(KeyDownHook* hook) { return keyDownHook_.exchange(hook); }
  BreakHook* SetBreakHook(BreakHook* hook) { return breakHook_.exchange(hook); }
  // Makes every wait go through `hook` (nullptr: block on the key events).
  void SetWaitHook(WaitHook* hook) { waitHook_ = hook; }
  // Takes the oldest typed key, if any, without waiting.
  std::optional<TypedKey> TakeKey();
  // Gives up the processor until a key-down or break arrives, or `limit`
  // passes; returns whether something arrived.
  bool WaitForActivity(std::chrono::milliseconds limit);
  // How many key-downs and breaks have arrived so far.
  std::uint64_t Events();
  // Gives up the processor until more than `seen` key-downs and breaks have
  // arrived (at once if they already have), or `limit` passes; returns
  // whether they have.
  bool WaitForActivity(std::uint64_t seen, std::chrono::nanoseconds limit);

  // --- device side ---
  // A key went down: the hook sees it first; if not consumed it is queued.
  void KeyDown(std::uint8_t keyNumber, std::uint8_t character);
  void BreakRequest();

 private:
  // The tests look into the ring without taking from it; the run only takes.
  friend struct testing::KeyboardProbe;

  // Adds a key to the ring, or drops it when the ring is full.
  void Queue(std::uint8_t keyNumber, std::uint8_t character);
  void Signal();

  std::mutex delivery_;  // held while a key-down is handled
  std::atomic<KeyDownHook*> keyDownHook_{nullptr};
  std::atomic<BreakHook*> breakHook_{nullptr};
  WaitHook* waitHook_ = nullptr;  // set before the run, by the thread that waits
  // Ring of packed keys; head_ is the next to take, tail_ the next free slot.
  std::array<std::atomic<std::uint16_t>, kCapacity + 1> ring_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};

  std::mutex activityLock_;
  std::condition_variable activity_;
  std::uint64_t events_ = 0;  // guarded by activityLock_
};

}  // namespace talmorven::platform
