#include "console/frame_deadline.h"

#include <gtest/gtest.h>

#include <chrono>

namespace talmorven::console {
namespace {

// A clock the test moves by hand.
struct FakeClock {
  using duration = std::chrono::microseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<FakeClock>;
};

using Deadline = FrameDeadline<FakeClock>;
constexpr auto kPeriod = std::chrono::microseconds(16'667);

// Ticks taken while the clock advances from `from` over `span`, looked at every millisecond.
int TicksOver(Deadline& deadline, FakeClock::time_point from, std::chrono::milliseconds span) {
  int ticks = 0;
  for (auto now = from; now <= from + span; now += std::chrono::milliseconds(1)) {
    if (deadline.TakeTick(now)) ++ticks;
  }
  return ticks;
}

TEST(FrameDeadline, TicksOncePerPeriodAtMost) {
  const FakeClock::time_point start{};
  Deadline deadline(start, kPeriod);
  EXPECT_TRUE(deadline.TakeTick(start)) << "the first tick at once";
  EXPECT_FALSE(deadline.TakeTick(start + kPeriod / 2));
  EXPECT_TRUE(deadline.TakeTick(start + kPeriod));
  EXPECT_EQ(deadline.Next(), start + 2 * kPeriod) << "on the period's grid while on time";
  // Looked at every millisecond for a second: a tick in each period, no more.
  const int ticks = TicksOver(deadline, start + kPeriod, std::chrono::milliseconds(1000));
  EXPECT_GE(ticks, 59);
  EXPECT_LE(ticks, 60);
}

TEST(FrameDeadline, AfterAStopOfTwoSecondsNoBurstOfCatchUpTicks) {
  const FakeClock::time_point start{};
  Deadline deadline(start, kPeriod);
  TicksOver(deadline, start, std::chrono::milliseconds(100));
  const auto resumed = start + std::chrono::milliseconds(2100);  // stopped, then continued
  EXPECT_TRUE(deadline.TakeTick(resumed));
  EXPECT_EQ(deadline.Next(), resumed + kPeriod) << "the next a whole period later";
  EXPECT_FALSE(deadline.TakeTick(resumed + std::chrono::milliseconds(1)));
  // The next 100 ms: one tick in each period (looked at every millisecond,
  // each comes up to 1 ms late), not one at every look.
  EXPECT_EQ(TicksOver(deadline, resumed, std::chrono::milliseconds(100)), 5);
}

}  // namespace
}  // namespace talmorven::console
