// The speed limit of --rate: drawings at least one period apart, each gap a
// minimum (a drawing that comes late is not followed by a shorter gap), and
// a wait that the exit key ends at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"
#include "sim/interfaces.h"

namespace talmorven::app {

// How a paced run tells the time and waits; a test's clock is its own.
class PaceClock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual TimePoint Now() = 0;
  // How many key events have arrived so far.
  virtual std::uint64_t KeyEvents() = 0;
  // Waits until `due`, or less: at once if more than `seen` key events have
  // arrived by now, else until the next one.
  virtual void WaitUntil(TimePoint due, std::uint64_t seen) = 0;

 protected:
  ~PaceClock() = default;
};

// What has to happen before the run waits: the screen shown as it stands.
class BeforeWait {
 public:
  virtual void ShowScreen() = 0;

 protected:
  ~BeforeWait() = default;
};

class DrawingPacer {
 public:
  // The shortest time `drawings` drawings take at most `rate` a second,
  // rounded up to a whole nanosecond: rounded down, a little more than the
  // rate would get through.
  static constexpr PaceClock::Duration PeriodFor(std::uint64_t rate, std::uint64_t drawings = 1) {
    constexpr std::uint64_t kSecond = 1'000'000'000;
    return PaceClock::Duration((drawings * kSecond + rate - 1) / rate);
  }

  // Above this rate drawings are paced in groups, a microsecond's worth each.
  static constexpr std::uint64_t kOneByOneUpTo = 1'000'000;

  // How many drawings are paced as one at `rate`: 1 up to kOneByOneUpTo.
  static constexpr std::uint64_t GroupFor(std::uint64_t rate) {
    return rate <= kOneByOneUpTo ? 1 : (rate + kOneByOneUpTo - 1) / kOneByOneUpTo;
  }
  // The shortest gap between two groups at `rate`.
  static constexpr PaceClock::Duration GroupPeriodFor(std::uint64_t rate) { return PeriodFor(rate, GroupFor(rate)); }

  DrawingPacer(std::uint64_t rate, PaceClock& clock, const sim::ExitKeyTrap& trap)
      : period_(GroupPeriodFor(rate)), group_(GroupFor(rate)), clock_(clock), trap_(trap) {}

  // Called once per drawing: the first time returns at once; after that,
  // waits until a period has passed since the last call returned, unless the
  // exit key is pressed, and shows the screen first if it waits at all. At
  // rates above kOneByOneUpTo the same holds for groups of GroupFor drawings:
  // a reading of the clock a drawing would cost those rates most of their
  // speed, and no one follows a screen at a million drawings a second.
  void Wait(BeforeWait& before) {
    if (--untilGroupEnds_ != 0) return;
    untilGroupEnds_ = group_;
    WaitForGroup(before);
  }

 private:
  // What Wait does for a drawing that begins a group.
  void WaitForGroup(BeforeWait& before);
  // Waits until `due` or the exit key, whichever comes first.
  void WaitOut(PaceClock::TimePoint due);

  PaceClock::Duration period_;  // between two groups
  std::uint64_t group_;         // drawings a group
  std::uint64_t untilGroupEnds_ = 1;
  PaceClock& clock_;
  const sim::ExitKeyTrap& trap_;
  std::optional<PaceClock::TimePoint> last_;
};

// The real clock, woken by the emulated keyboard.
class MachineClock final : public PaceClock {
 public:
  // Sharpens the timed waits of the calling thread, which is the one that waits.
  explicit MachineClock(platform::Keyboard& keyboard);
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  std::uint64_t KeyEvents() override { return keyboard_.Events(); }
  void WaitUntil(TimePoint due, std::uint64_t seen) override;

 private:
  platform::Keyboard& keyboard_;
};

}  // namespace talmorven::app
