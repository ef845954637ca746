#include "runtime/key_trap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "support/key_trap_probe.h"
#include "support/keyboard_probe.h"

namespace talmorven::runtime {
namespace {

using Flags = testing::KeyTrapFlags;
namespace keys = platform::keys;

// The handler ends the run as EndProgram does: by the process exit.
struct Handler final : sim::ExitHandler {
  [[noreturn]] void ExitKeyHandler() override {
    ++runs;
    process.Exit(0);
  }
  int runs = 0;
  platform::Process process;
};

struct KeyTrapTest : ::testing::Test {
  KeyTrapTest() { keyboard.SetKeyDownHook(&trap); keyboard.SetBreakHook(&trap); }
  // Polls; true when the poll ran the handler.
  bool Poll() {
    try {
      trap.PollExitKey();
      return false;
    } catch (const platform::ProcessExit& exit) {
      EXPECT_EQ(exit.status, 0);
      return true;
    }
  }
  Flags FlagsNow() { return testing::KeyTrapProbe::FlagsOf(trap); }
  platform::Keyboard keyboard;
  KeyTrap trap{keyboard};
  Handler handler;
};

TEST_F(KeyTrapTest, FOneBeforeArmingIsAnOrdinaryKey) {
  keyboard.KeyDown(keys::kF1, 0);
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = false, .suspended = false, .pending = false, .ready = false}));
  trap.ArmExitKey(handler);
  EXPECT_FALSE(Poll());
  EXPECT_EQ(trap.ReadKeyNoWait().view(), std::string_view("\0\x3b", 2));
  EXPECT_TRUE(trap.ReadKeyNoWait().empty());
}

TEST_F(KeyTrapTest, FOneWhileArmedIsConsumedAndEndsTheRunOnce) {
  trap.ArmExitKey(handler);
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = true, .suspended = false, .pending = false, .ready = false}));
  EXPECT_FALSE(Poll());
  for (int repeat = 0; repeat < 5; ++repeat) keyboard.KeyDown(keys::kF1, 0);  // held down
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = true, .suspended = false, .pending = true, .ready = true}));
  EXPECT_FALSE(talmorven::testing::KeyboardProbe::HasKey(keyboard));
  EXPECT_TRUE(Poll());
  EXPECT_EQ(handler.runs, 1);
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = true, .suspended = true, .pending = false, .ready = false}));
  // While handling, presses are remembered but never acted on again.
  keyboard.KeyDown(keys::kF1, 0);
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = true, .suspended = true, .pending = true, .ready = false}));
  EXPECT_FALSE(Poll());
  EXPECT_EQ(handler.runs, 1);
  EXPECT_FALSE(talmorven::testing::KeyboardProbe::HasKey(keyboard));
}

// F1 between enabling and binding: consumed, since the trap is on, and acted
// on at the first poll once the handler is bound; otherwise F1 is dead for
// the run, as later presses only repeat the pending one.
TEST_F(KeyTrapTest, FOneCaughtBeforeTheHandlerIsBoundEndsTheRunAtTheNextPoll) {
  trap.EnableExitKey();
  keyboard.KeyDown(keys::kF1, 0);
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = true, .suspended = false, .pending = true, .ready = false}));
  EXPECT_FALSE(talmorven::testing::KeyboardProbe::HasKey(keyboard));
  trap.BindExitKey(handler);
  EXPECT_EQ(FlagsNow(), (Flags{.enabled = true, .suspended = false, .pending = true, .ready = true}));
  EXPECT_TRUE(Poll());
  EXPECT_EQ(handler.runs, 1);
}

TEST_F(KeyTrapTest, OtherKeysPassAndReadAsOneOrTwoCharacters) {
  trap.ArmExitKey(handler);
  keyboard.KeyDown(keys::F(2), 0);
  keyboard.KeyDown(keys::kUp, 0);
  keyboard.KeyDown(30, 'a');
  keyboard.KeyDown(keys::kEnter, 13);
  keyboard.KeyDown(keys::F(10), 0);
  EXPECT_EQ(trap.ReadKeyNoWait().view(), std::string_view("\0\x3c", 2));
  EXPECT_EQ(trap.ReadKeyNoWait().view(), std::string_view("\0\x48", 2));
  EXPECT_EQ(trap.ReadKeyNoWait().view(), "a");
  EXPECT_EQ(trap.ReadKeyNoWait().view(), "\r");
  EXPECT_EQ(trap.ReadKeyNoWait().view(), std::string_view("\0\x44", 2));
  EXPECT_TRUE(trap.ReadKeyNoWait().empty());
  EXPECT_FALSE(Poll());
}

TEST_F(KeyTrapTest, BreakReadsAsCharacterThreeAheadOfQueuedKeys) {
  trap.ArmExitKey(handler);
  keyboard.KeyDown(30, 'a');
  keyboard.BreakRequest();
  keyboard.BreakRequest();  // one flag: two requests read once
  EXPECT_FALSE(Poll());
  EXPECT_EQ(trap.ReadKeyNoWait().view(), "\x03");
  EXPECT_EQ(trap.ReadKeyNoWait().view(), "a");
  EXPECT_TRUE(trap.ReadKeyNoWait().empty());
}

// Presses from another thread while the program arms and polls: the handler
// runs once, and no F1 reaches the queue after arming.
TEST_F(KeyTrapTest, PressesFromAnotherThreadEndTheRunOnce) {
  std::atomic<bool> stop{false};
  std::thread typist([&] {
    while (!stop.load()) keyboard.KeyDown(keys::kF1, 0);
  });
  trap.ArmExitKey(handler);
  while (trap.ReadKeyNoWait().view() == std::string_view("\0;", 2)) {
  }  // presses from before arming were queued
  bool ended = false;
  while (!ended) ended = Poll();
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(Poll());
  stop = true;
  typist.join();
  EXPECT_EQ(handler.runs, 1);
  EXPECT_TRUE(trap.ReadKeyNoWait().empty());
}

}  // namespace
}  // namespace talmorven::runtime
