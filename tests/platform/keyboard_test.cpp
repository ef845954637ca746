#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/keyboard_probe.h"

namespace talmorven::platform {
namespace {

class ConsumeKey final : public KeyDownHook {
 public:
  explicit ConsumeKey(std::uint8_t key) : key_(key) {}
  bool OnKeyDown(std::uint8_t keyNumber) override {
    seen.push_back(keyNumber);
    return keyNumber == key_;
  }
  std::vector<std::uint8_t> seen;

 private:
  std::uint8_t key_;
};

TEST(Keyboard, QueueKeepsKeysOldestFirstAndDropsBeyondCapacity) {
  Keyboard keyboard;
  EXPECT_FALSE(talmorven::testing::KeyboardProbe::HasKey(keyboard));
  EXPECT_EQ(keyboard.TakeKey(), std::nullopt);
  for (std::size_t i = 0; i < Keyboard::kCapacity + 5; ++i) {
    keyboard.KeyDown(30, static_cast<std::uint8_t>('a' + i % 26));
  }
  for (std::size_t i = 0; i < Keyboard::kCapacity; ++i) {
    ASSERT_TRUE(talmorven::testing::KeyboardProbe::HasKey(keyboard));
    EXPECT_EQ(keyboard.TakeKey(), (TypedKey{static_cast<std::uint8_t>('a' + i % 26), 30}));
  }
  EXPECT_EQ(keyboard.TakeKey(), std::nullopt);
  keyboard.KeyDown(keys::kUp, 0);  // room again once taken
  EXPECT_EQ(keyboard.TakeKey(), (TypedKey{0, keys::kUp}));
}

TEST(Keyboard, HookSeesEveryKeyDownAndConsumedKeysAreNotQueued) {
  Keyboard keyboard;
  ConsumeKey hook(keys::kF1);
  EXPECT_EQ(keyboard.SetKeyDownHook(&hook), nullptr);
  keyboard.KeyDown(keys::kF1, 0);
  keyboard.KeyDown(keys::F(2), 0);
  EXPECT_EQ(hook.seen, (std::vector<std::uint8_t>{keys::kF1, keys::F(2)}));
  EXPECT_EQ(keyboard.TakeKey(), (TypedKey{0, 60}));
  EXPECT_EQ(keyboard.TakeKey(), std::nullopt);
  EXPECT_EQ(keyboard.SetKeyDownHook(nullptr), &hook);
  keyboard.KeyDown(keys::kF1, 0);
  EXPECT_EQ(keyboard.TakeKey(), (TypedKey{0, 59}));
}

TEST(Keyboard, BreakGoesToTheHookOnly) {
  struct Counter final : BreakHook {
    void OnBreakRequest() override { ++count; }
    int count = 0;
  } counter;
  Keyboard keyboard;
  keyboard.BreakRequest();  // no hook: nothing happens
  EXPECT_EQ(keyboard.SetBreakHook(&counter), nullptr);
  keyboard.BreakRequest();
  EXPECT_EQ(counter.count, 1);
  EXPECT_FALSE(talmorven::testing::KeyboardProbe::HasKey(keyboard));
}

// Keys typed on another thread come out oldest first: some may be dropped
// while the queue is full, none is reordered or changed.
TEST(Keyboard, KeysFromAnotherThreadArriveInOrder) {
  Keyboard keyboard;
  constexpr int kKeys = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kKeys; ++i) {
      keyboard.KeyDown(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i & 0xFF));
    }
    done = true;
  });
  int last = -1;
  int taken = 0;
  for (;;) {
    const bool finished = done.load();
    while (auto key = keyboard.TakeKey()) {
      const int index = key->keyNumber << 8 | key->character;
      ASSERT_GT(index, last);
      last = index;
      ++taken;
    }
    if (finished) break;
  }
  producer.join();
  EXPECT_GE(taken, static_cast<int>(Keyboard::kCapacity));  // the first ones always find room
}

// A key-down or a break request wakes the wait at once. The device side
// repeats its event until the waiter is back, so the first one may come
// before the wait began; woken by none, the wait would run to its limit and
// report that nothing came.
TEST(Keyboard, AKeyDownOrABreakWakesTheWait) {
  struct Case {
    const char* name;
    void (*event)(Keyboard&);
  };
  const Case cases[] = {
      {"key-down", [](Keyboard& k) { k.KeyDown(30, 'a'); }},
      {"break request", [](Keyboard& k) { k.BreakRequest(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard keyboard;
    std::atomic<bool> back{false};
    bool woken = false;
    std::thread waiter([&] {
      woken = keyboard.WaitForActivity(std::chrono::milliseconds(10'000));
      back = true;
    });
    while (!back.load()) {
      c.event(keyboard);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_TRUE(woken);
  }
}

TEST(Keyboard, WaitWithNothingComingRunsToItsLimit) {
  Keyboard keyboard;
  EXPECT_FALSE(keyboard.WaitForActivity(std::chrono::milliseconds(5)));
  EXPECT_FALSE(keyboard.WaitForActivity(keyboard.Events(), std::chrono::microseconds(50)));
}

TEST(Keyboard, AWaitFromAnEarlierCountEndsAtOnceWhenKeysCameSince) {
  Keyboard keyboard;
  const std::uint64_t seen = keyboard.Events();
  keyboard.KeyDown(30, 'a');
  keyboard.BreakRequest();
  EXPECT_EQ(keyboard.Events(), seen + 2);
  // Counted before the keys came, the wait does not wait for another.
  EXPECT_TRUE(keyboard.WaitForActivity(seen, std::chrono::seconds(30)));
}

// A front's wait: records each limit, and types a key in the `typeAt`th wait.
class TypingWait final : public WaitHook {
 public:
  TypingWait(Keyboard& keyboard, int typeAt) : keyboard_(keyboard), typeAt_(typeAt) {}
  void Wait(std::chrono::nanoseconds limit) override {
    limits.push_back(limit);
    if (static_cast<int>(limits.size()) == typeAt_) keyboard_.KeyDown(30, 'a');
  }
  std::vector<std::chrono::nanoseconds> limits;

 private:
  Keyboard& keyboard_;
  int typeAt_;
};

TEST(Keyboard, AWaitHookWaitsInsteadOfBlockingAndTellsWhetherKeysCame) {
  Keyboard keyboard;
  TypingWait front(keyboard, 2);
  keyboard.SetWaitHook(&front);
  EXPECT_FALSE(keyboard.WaitForActivity(keyboard.Events(), std::chrono::milliseconds(300)));
  EXPECT_TRUE(keyboard.WaitForActivity(std::chrono::milliseconds(20)));
  EXPECT_EQ(front.limits,
            (std::vector<std::chrono::nanoseconds>{std::chrono::milliseconds(300), std::chrono::milliseconds(20)}));
  // Keys already came since the count: no wait at all.
  const std::uint64_t seen = keyboard.Events();
  keyboard.BreakRequest();
  EXPECT_TRUE(keyboard.WaitForActivity(seen, std::chrono::milliseconds(300)));
  EXPECT_EQ(front.limits.size(), 2U);
  // Without the hook, the wait blocks on the key events again.
  keyboard.SetWaitHook(nullptr);
  EXPECT_FALSE(keyboard.WaitForActivity(std::chrono::milliseconds(1)));
  EXPECT_EQ(front.limits.size(), 2U);
}

}  // namespace
}  // namespace talmorven::platform
