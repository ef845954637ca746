// Fuzzes the input path from what ncurses hands over to the emulated PC:
// inputs in read batches, the key decoder, the keyboard with the runtime's
// F1 trap hooked in, and the program's polls and reads. ncurses itself stays
// out: only its key code numbers are used.
//
// The fuzzer's bytes, after a first one that tells which KEY_F(1 + 12m) are
// F1 with a modifier (its low five bits), stand for what ncurses can hand
// over: characters up to 0x10FFFF, key codes from 256 on (its own end at 511,
// the codes it gives to taught and extended keys beyond):
//   0x00-0xEF            a character of that code
//   0xF0-0xF7 hi lo      a key code, 256 + (hi * 256 + lo) % 4096
//   0xF8-0xFB b1 b2 b3   a wide character, (b1 b2 b3) % 0x110000
//   0xFC-0xFF gap        the end of a read batch; bit 0: the program polls
//                        the trap, bit 1: the program reads every waiting key;
//                        the next batch is read gap * 8 ms later
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "platform/keyboard.h"
#include "runtime/key_trap.h"

namespace {

using namespace talmorven;

constexpr std::size_t kReadBatch = 64;  // as many as the console reads at once
constexpr std::chrono::milliseconds kGapUnit{8};

// Ends the fuzz run on a broken promise; libFuzzer reports the input.
void Check(bool holds) {
  if (!holds) std::abort();
}

// The handler ends the run by throwing, as the process exit does in tests.
struct RunEnded {};
struct Handler final : sim::ExitHandler {
  [[noreturn]] void ExitKeyHandler() override { throw RunEnded{}; }
};

// Reads the fuzzer's bytes as the format above.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  bool Empty() const { return at_ >= data_.size(); }
  std::uint8_t Next() { return Empty() ? 0 : data_[at_++]; }
  std::uint32_t Number(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Next();
    return value;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

// The emulated PC's side of the input path, with the trap armed from the start.
struct Machine {
  Machine() {
    keyboard.SetKeyDownHook(&trap);
    keyboard.SetBreakHook(&trap);
    trap.ArmExitKey(handler);
  }

  // What the console does with one batch read at `now`: decode it and press the keys.
  void Deliver(console::KeyDecoder& decoder, std::span<const console::Input> batch,
               console::KeyDecoder::Clock::time_point now) {
    decoder.Decode(batch, now, [this](const console::KeyEvent& event) {
      if (event.kind == console::KeyEvent::Kind::kBreak) {
        keyboard.BreakRequest();
      } else {
        keyboard.KeyDown(event.keyNumber, event.character);
      }
    });
  }
  // The program at a step boundary; after the handler ran, the trap is armed again.
  void Poll() {
    try {
      trap.PollExitKey();
    } catch (const RunEnded&) {
      ++ends;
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
  int ends = 0;
};

// The next input of the format, or the end of a batch (nothing) and the gap after it.
std::optional<console::Input> NextInput(Bytes& bytes, std::uint8_t& batchEnd, std::uint8_t& gap) {
  const std::uint8_t tag = bytes.Next();
  if (tag < 0xF0) return console::Input{tag, false};
  if (tag < 0xF8) return console::Input{static_cast<int>(256 + bytes.Number(2) % 4096), true};
  if (tag < 0xFC) return console::Input{static_cast<int>(bytes.Number(3) % 0x110000), false};
  batchEnd = tag;
  gap = bytes.Next();
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes({data, size});
  const std::uint8_t modified = bytes.Next();
  std::array<bool, 5> modifiedF1{};
  for (std::size_t m = 0; m < modifiedF1.size(); ++m) modifiedF1[m] = (modified >> m & 1) != 0;
  console::KeyDecoder decoder(modifiedF1);
  auto now = console::KeyDecoder::Clock::time_point() + std::chrono::hours(1);
  Machine machine;
  std::vector<console::Input> batch;
  batch.reserve(kReadBatch);
  while (!bytes.Empty()) {
    std::uint8_t batchEnd = 0;
    std::uint8_t gap = 0;
    if (const auto input = NextInput(bytes, batchEnd, gap)) batch.push_back(*input);
    if (batch.size() < kReadBatch && batchEnd == 0 && !bytes.Empty()) continue;
    // In memory of its own size, so that reading past the batch is caught.
    const std::vector<console::Input> exact(batch);
    machine.Deliver(decoder, exact, now);
    batch.clear();
    now += gap * kGapUnit;
    if ((batchEnd & 1) != 0) machine.Poll();
    if ((batchEnd & 2) != 0) machine.ReadAll();
  }
  machine.Poll();
  machine.ReadAll();
  return 0;
}
