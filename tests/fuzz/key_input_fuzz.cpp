// Fuzzes the input path from the terminal's bytes to the emulated PC: bytes
// in read batches at times, the input decoder over a terminal type's keys,
// the keyboard with the runtime's F1 trap hooked in, and the program's polls
// and reads.
//
// The fuzzer's first byte sets up the terminal: bits 0-1 the type whose keys
// are decoded (none, xterm, linux, rxvt), bit 2 a character set of one byte
// a character instead of UTF-8, bits 3-7 the escape wait in steps of 8 ms.
// The rest are the bytes the terminal sends, but for 0xFE g, which ends a
// read batch: the console wakes (g >> 2) * 16 ms later, when an escape wait
// may end; bit 0 of g: the program polls the trap, bit 1: it reads every
// waiting key.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "console/input_decoder.h"
#include "console/key_entries.h"
#include "platform/keyboard.h"
#include "runtime/key_trap.h"

namespace {

using namespace talmorven;
using Clock = console::InputDecoder::Clock;

constexpr std::size_t kReadBatch = 64;  // as many as the console reads at once
constexpr std::uint8_t kBatchEnd = 0xFE;
constexpr std::chrono::milliseconds kGapUnit{16};
constexpr std::chrono::milliseconds kDelayUnit{8};

// Ends the fuzz run on a broken promise; libFuzzer reports the input.
void Check(bool holds) {
  if (!holds) std::abort();
}

// The handler ends the run by throwing, as the process exit does in tests.
struct RunEnded {};
struct Handler final : sim::ExitHandler {
  [[noreturn]] void ExitKeyHandler() override { throw RunEnded{}; }
};

// The emulated PC's side of the input path, with the trap armed from the start.
struct Machine {
  Machine() {
    keyboard.SetKeyDownHook(&trap);
    keyboard.SetBreakHook(&trap);
    trap.ArmExitKey(handler);
  }

  // What the console does with one event.
  void Deliver(const console::KeyEvent& event) {
    ++events;
    if (event.kind == console::KeyEvent::Kind::kBreak) {
      keyboard.BreakRequest();
    } else {
      keyboard.KeyDown(event.keyNumber, event.character);
    }
  }
  // The program at a step boundary; after the handler ran, the trap is armed again.
  void Poll() {
    try {
      trap.PollExitKey();
    } catch (const RunEnded&) {
      trap.ArmExitKey(handler);
    }
  }
  // The final wait reading every key: never more than the queue holds, never an F1.
  void ReadAll() {
    std::size_t read = 0;
    for (sim::KeyText text = trap.ReadKeyNoWait(); !text.empty(); text = trap.ReadKeyNoWait()) {
      Check(text.length == 1 || (text.length == 2 && text.chars[0] == 0));
      Check(text.view() != std::string_view("\0;", 2));  // F1 is the trap's while armed
      Check(++read <= platform::Keyboard::kCapacity + 1);  // the queue, and one break
    }
  }

  platform::Keyboard keyboard;
  runtime::KeyTrap trap{keyboard};
  Handler handler;
  std::size_t events = 0;
};

console::KeyTable Keys(std::uint8_t choice) {
  static const console::test::Entry kNone;
  const std::array<const console::test::Entry*, 4> entries{&kNone, &console::test::kXterm, &console::test::kLinux,
                                                            &console::test::kRxvt};
  return console::KeyTable(console::test::LookupIn(*entries[choice & 3]));
}

console::CharacterSet Characters(bool oneByte) {
  console::CharacterSet set;
  set.utf8 = !oneByte;
  for (std::size_t i = 0; i < set.upper.size(); ++i) set.upper[i] = static_cast<char32_t>(128 + i);
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t setUp = data[0];
  const auto delay = (setUp >> 3) * kDelayUnit;
  console::InputDecoder decoder(Keys(setUp), Characters((setUp & 4) != 0), delay);
  Machine machine;
  const auto deliver = [&machine](const console::KeyEvent& event) { machine.Deliver(event); };
  auto now = Clock::time_point() + std::chrono::hours(1);
  std::size_t fed = 0;
  std::vector<std::uint8_t> batch;
  batch.reserve(kReadBatch);
  for (std::size_t at = 1; at < size;) {
    std::uint8_t end = 0;
    bool ended = false;
    while (at < size && batch.size() < kReadBatch && !ended) {
      if (data[at] == kBatchEnd) {
        end = at + 1 < size ? data[at + 1] : 0;
        at += 2;
        ended = true;
      } else {
        batch.push_back(data[at++]);
      }
    }
    // In memory of its own size, so that reading past the batch is caught.
    const std::vector<std::uint8_t> exact(batch);
    decoder.Feed(exact, now, deliver);
    fed += exact.size();
    batch.clear();
    // What waits, waits no longer than the escape wait from the latest read.
    if (const auto deadline = decoder.Deadline()) Check(*deadline <= now + delay);
    now += (end >> 2) * kGapUnit;
    decoder.Expire(now, deliver);
    if ((end & 1) != 0) machine.Poll();
    if ((end & 2) != 0) machine.ReadAll();
  }
  // Once its wait is over, nothing is held, and no byte made more than one event.
  decoder.Expire(now + delay, deliver);
  Check(!decoder.Deadline().has_value());
  Check(machine.events <= fed);
  machine.Poll();
  machine.ReadAll();
  return 0;
}
