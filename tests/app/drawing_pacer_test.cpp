// The speed limit of --rate over a clock of the test's own: the gaps, a
// stall, and the exit key during a wait; then the whole program paced over
// the in-memory machine, ended by F1 in the middle of a wait.
#include "app/drawing_pacer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/drawings_run.h"
#include "app/full_screen_run.h"
#include "platform/machine.h"

namespace talmorven::app {
namespace {

using namespace std::chrono_literals;
using Duration = PaceClock::Duration;
using TimePoint = PaceClock::TimePoint;

// An exit-key trap a test presses by hand; only PressReady matters to the pacer.
class PressableTrap final : public sim::ExitKeyTrap {
 public:
  void Press() { ready_.store(true); }
  void ArmExitKey(sim::ExitHandler&) override {}
  sim::KeyText ReadKeyNoWait() override { return {}; }
  void PauseForKeys() override {}

 private:
  void ActOnPress() override {}
};

// A key the test has arrive at a given time, or, with `racing`, right after
// the pacer has counted the key events and looked for the exit key, at the
// look at the time that comes before a wait.
struct Key {
  TimePoint at;
  bool exitKey = false;
  bool racing = false;
};

// Time passes only in waits, and in the work the test says a drawing takes.
class FakeClock final : public PaceClock {
 public:
  explicit FakeClock(PressableTrap& trap) : trap_(trap) {}

  TimePoint Now() override {
    if (counted_ && !keys.empty() && keys.front().racing) Arrive();
    return now;
  }
  std::uint64_t KeyEvents() override {
    counted_ = true;
    return events_;
  }
  void WaitUntil(TimePoint due, std::uint64_t seen) override {
    ++waits;
    if (events_ != seen) return;
    if (!keys.empty() && !keys.front().racing && keys.front().at <= due) {
      now = std::max(now, keys.front().at);
      Arrive();
      return;
    }
    now = due;
    if (!oversleeps.empty()) {
      now += oversleeps.front();
      oversleeps.pop_front();
    }
  }

  TimePoint now{};
  std::deque<Key> keys;  // in the order they come
  std::deque<Duration> oversleeps;  // how late each timed wait that runs its course wakes up
  int waits = 0;

 private:
  void Arrive() {
    if (keys.front().exitKey) trap_.Press();
    keys.pop_front();
    ++events_;
  }
  PressableTrap& trap_;
  std::uint64_t events_ = 0;
  bool counted_ = false;
};

// Counts the screens shown before a wait, and when.
class ScreenLog final : public BeforeWait {
 public:
  explicit ScreenLog(FakeClock& clock) : clock_(clock) {}
  void ShowScreen() override { shownAt.push_back(clock_.now); }
  std::vector<TimePoint> shownAt;

 private:
  FakeClock& clock_;
};

// A paced run of drawings, each taking the work given; returns when each drawing may begin.
struct PacedDrawings {
  explicit PacedDrawings(std::uint64_t rate) : pacer(rate, clock, trap) {}

  std::vector<TimePoint> Run(const std::vector<Duration>& work) {
    std::vector<TimePoint> starts;
    for (const Duration took : work) {
      pacer.Wait(log);
      starts.push_back(clock.now);
      clock.now += took;
    }
    return starts;
  }

  PressableTrap trap;
  FakeClock clock{trap};
  ScreenLog log{clock};
  DrawingPacer pacer;
};

std::vector<Duration> Gaps(const std::vector<TimePoint>& starts) {
  std::vector<Duration> gaps;
  for (std::size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
  return gaps;
}

TEST(DrawingPacer, PeriodIsTheSecondOverTheRateRoundedUp) {
  EXPECT_EQ(DrawingPacer::PeriodFor(1), 1s);
  EXPECT_EQ(DrawingPacer::PeriodFor(3), 333'333'334ns);  // 333,333,333 ns would let a little over 3 through
  EXPECT_EQ(DrawingPacer::PeriodFor(7), 142'857'143ns);
  EXPECT_EQ(DrawingPacer::PeriodFor(1000), 1ms);
  EXPECT_EQ(DrawingPacer::PeriodFor(1'000'000'000), 1ns);
  for (const std::uint64_t rate : {1u, 3u, 7u, 60u, 999'999'999u}) {
    EXPECT_GE(DrawingPacer::PeriodFor(rate) * rate, 1s) << rate;
  }
}

TEST(DrawingPacer, EachGapIsAtLeastAPeriodAndALateDrawingIsNotMadeUp) {
  struct Case {
    std::uint64_t rate;
    std::vector<Duration> work;  // what each drawing takes
    std::vector<Duration> gaps;  // between the starts of two drawings
  };
  const Duration p = DrawingPacer::PeriodFor(3);
  const Case cases[] = {
      // Quick drawings start a period apart; the first starts at once.
      {3, {0ns, 0ns, 0ns, 0ns}, {p, p, p}},
      {3, {1ms, 1ms, 1ms}, {p, p}},
      // A drawing that takes five periods is followed by a full period, not
      // by a quick one to catch up, nor by a wait for the time it took.
      {3, {1ms, 5 * p, 1ms, 1ms}, {p, 5 * p, p}},
      {3, {p, p + 1ns, p - 1ns}, {p, p + 1ns}},
      // At the largest rate no drawing of this work ever waits.
      {1'000'000'000, {110ns, 90ns, 1ns, 0ns}, {110ns, 90ns, 1ns}},
  };
  for (const Case& c : cases) {
    PacedDrawings run(c.rate);
    EXPECT_EQ(Gaps(run.Run(c.work)), c.gaps) << c.rate << " a second, " << c.work.size() << " drawings";
  }
}

// A wait that wakes up late is followed by a full period from when it
// woke, not by the rest of the period the schedule had in mind.
TEST(DrawingPacer, AfterAnOversleepTheNextGapIsStillAFullPeriod) {
  const Duration p = DrawingPacer::PeriodFor(3);
  struct Case {
    std::deque<Duration> oversleeps;
    std::vector<Duration> gaps;
  };
  for (const Case& c : {
           Case{{3ms, 0ns, 0ns}, {p + 3ms, p, p}},
           Case{{0ns, 2 * p, 0ns}, {p, 3 * p, p}},
           Case{{1ns, 1ns, 1ns}, {p + 1ns, p + 1ns, p + 1ns}},
       }) {
    PacedDrawings run(3);
    run.clock.oversleeps = c.oversleeps;
    EXPECT_EQ(Gaps(run.Run({0ns, 0ns, 0ns, 0ns})), c.gaps) << "first oversleep " << c.oversleeps.front().count();
  }
}

// Above a million a second, drawings go in groups a microsecond apart: each
// group as at most the rate lets through, the drawings in it at once.
TEST(DrawingPacer, HighRatesPaceGroupsOfDrawings) {
  struct Case {
    std::uint64_t rate;
    std::uint64_t group;
    Duration period;  // between two groups
  };
  for (const Case& c : {Case{1'000'000, 1, 1us}, Case{1'000'001, 2, 2us}, Case{2'000'000, 2, 1us},
                        Case{999'999'999, 1000, 1001ns}, Case{1'000'000'000, 1000, 1us}}) {
    EXPECT_EQ(DrawingPacer::GroupFor(c.rate), c.group) << c.rate;
    EXPECT_EQ(DrawingPacer::GroupPeriodFor(c.rate), c.period) << c.rate;
    PacedDrawings run(c.rate);
    const std::vector<TimePoint> starts = run.Run(std::vector<Duration>(3 * c.group, 0ns));
    for (std::size_t i = 0; i < starts.size(); ++i) {
      ASSERT_EQ(starts[i] - starts[0], static_cast<int>(i / c.group) * c.period) << c.rate << ", drawing " << i;
    }
  }
}

TEST(DrawingPacer, ShowsTheScreenBeforeEveryWaitAndOnlyThen) {
  PacedDrawings run(3);
  const Duration p = DrawingPacer::PeriodFor(3);
  const std::vector<TimePoint> starts = run.Run({1ms, 5 * p, 1ms, 0ns});
  // No wait before the first drawing, none after the stall.
  EXPECT_EQ(run.log.shownAt, (std::vector<TimePoint>{starts[0] + 1ms, starts[2] + 1ms}));
}

TEST(DrawingPacer, OtherKeysLeaveTheWaitAsItIs) {
  PacedDrawings run(1);
  run.clock.keys = {{TimePoint(200ms)}, {TimePoint(300ms)}, {TimePoint(900ms)}};
  EXPECT_EQ(Gaps(run.Run({0ns, 0ns})), std::vector<Duration>{1s});
  EXPECT_EQ(run.clock.waits, 4) << "woken by each key, then waited on";
}

TEST(DrawingPacer, TheExitKeyEndsTheWaitAtOnce) {
  struct Case {
    const char* name;
    std::deque<Key> keys;
    Duration endsAfter;  // from the start of the second drawing's wait
  };
  const Case cases[] = {
      {"in the middle", {{TimePoint(400ms), true}}, 400ms},
      {"after other keys", {{TimePoint(100ms)}, {TimePoint(500ms)}, {TimePoint(700ms), true}}, 700ms},
      {"already pressed", {{TimePoint(0ms), true}}, 0ms},
      // Pressed after the pacer looked for it but before it waits: the key
      // events counted before the look end the wait.
      {"between the look and the wait", {{TimePoint(0ms), true, true}}, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedDrawings run(1);
    run.pacer.Wait(run.log);  // the first drawing: no wait
    run.clock.keys = c.keys;
    run.pacer.Wait(run.log);
    EXPECT_EQ(run.clock.now, TimePoint(c.endsAfter));
    EXPECT_TRUE(run.trap.PressReady());
  }
}

// An exit key already waiting when a drawing is due ends the run at once:
// no wait, and no screen shown first for a wait that will not come.
TEST(DrawingPacer, AnExitKeyPressedBeforeTheWaitSkipsItAndTheScreen) {
  PacedDrawings run(1);
  run.pacer.Wait(run.log);  // the first drawing: no wait
  run.trap.Press();
  run.pacer.Wait(run.log);
  EXPECT_EQ(run.clock.now, TimePoint{});
  EXPECT_EQ(run.clock.waits, 0);
  EXPECT_TRUE(run.log.shownAt.empty());
}

// The real clock's timed wait ends a margin before the time due and yields
// the rest away, as a timer wakes up late: without the margin, a high rate
// loses many of its drawings. A timed wait never ends before its timeout, so
// one that ended before the time due in none of many tries had no margin.
TEST(MachineClock, ATimedWaitEndsBeforeTheTimeDueAndLeavesTheRestToYields) {
  platform::Keyboard keyboard;
  MachineClock clock(keyboard);
  int early = 0;
  for (int i = 0; i < 50; ++i) {
    const TimePoint due = clock.Now() + 1ms;
    clock.WaitUntil(due, clock.KeyEvents());
    if (clock.Now() < due) ++early;
  }
  EXPECT_GT(early, 0) << "every timed wait ran to the time due or past it";
}

// The machine's keyboard with the test's time: the wait before drawing
// `pressAt` has F1 pressed in its middle.
class PressingClock final : public PaceClock {
 public:
  PressingClock(platform::Keyboard& keyboard, int pressAt) : keyboard_(keyboard), pressAt_(pressAt) {}
  TimePoint Now() override { return now; }
  std::uint64_t KeyEvents() override { return keyboard_.Events(); }
  void WaitUntil(TimePoint due, std::uint64_t seen) override {
    if (keyboard_.Events() != seen) return;
    if (++waits + 1 == pressAt_) {
      now += (due - now) / 2;
      keyboard_.KeyDown(platform::keys::kF1, 0);
      return;
    }
    now = due;
  }
  TimePoint now{};
  int waits = 0;

 private:
  platform::Keyboard& keyboard_;
  int pressAt_;
};

// The count a screen's eleventh row shows.
std::string CountOn(const platform::Frame& frame) {
  const std::string text = ScreenText(frame);
  std::size_t row = 0;
  for (int line = 1; line < 11; ++line) row = text.find('\n', row) + 1;
  const std::string count = text.substr(row, 10);
  return count.substr(count.find_first_not_of(' '));
}

TEST(PacedRun, F1DuringAWaitEndsTheRunWithTheDrawingBeforeItOnTheScreen) {
  platform::Machine machine;
  machine.video.SetMode(1);  // launched in 40 columns: the end leaves the screen as it stands
  PressingClock clock(machine.keyboard, 6);
  FullScreenRun run(machine, 1000, &clock);
  const platform::ProcessExit exit = run.Run();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.message, nullptr);
  EXPECT_EQ(clock.waits, 5) << "one wait before each drawing from the second on";
  EXPECT_EQ(clock.now, TimePoint(4ms + 500us)) << "ended in the middle of the fifth wait";
  // The frame taken before the wait shows drawing 5, and so does the screen
  // the run ends on: drawing 6 was drawn before the press but never shown.
  platform::Frame frame;
  ASSERT_TRUE(machine.video.TakeFrame(frame));
  EXPECT_EQ(CountOn(frame), "5");
  EXPECT_EQ(CountOn(machine.video.Capture()), "5");
}

}  // namespace
}  // namespace talmorven::app
