#include "sim/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/long_test.h"

namespace talmorven::sim {
namespace {

using testing::CountingTrap;
using testing::FakeLifecycle;
using testing::RecordingView;
using testing::ScriptedGenerator;
using testing::StopRun;

Combination Numbers(std::array<int, 6> n) {
  Combination c{};
  std::copy(n.begin(), n.end(), c.begin());
  return c;
}

// Runs a driver that ends by itself; returns its exit status.
template <class Generator>
int RunToEnd(Driver<Generator>& driver) {
  try {
    driver.Run();
  } catch (const platform::ProcessExit& exit) {
    return exit.status;
  }
}

// The real driver and generator over fakes; `view.onDraw` decides when to stop.
struct ReferenceRun {
  RecordingView view;
  CountingTrap trap;
  FakeLifecycle program;
  RandomGenerator generator;
  Driver<> driver{view, trap, program, generator};

  // Runs until the view throws StopRun; returns the exit status if the run ended instead.
  std::optional<int> Go() {
    try {
      driver.Run();
    } catch (const StopRun&) {
      return std::nullopt;
    } catch (const platform::ProcessExit& exit) {
      return exit.status;
    }
  }
  void StopAfter(std::uint64_t drawings) {
    view.onDraw = [this, drawings](Single, const Combination&, const Tallies&) {
      if (view.draws == drawings) throw StopRun{};
    };
  }
};

TEST(Driver, StartsWithTheFixedSelectedListAndFirstDrawing) {
  ReferenceRun run;
  run.StopAfter(1);
  EXPECT_EQ(run.Go(), std::nullopt);
  EXPECT_EQ(run.program.starts, 1);
  EXPECT_EQ(run.view.calls, (std::vector<std::string>{"PrepareScreen", "ShowStartScreen"}));
  EXPECT_EQ(run.view.selected, Numbers({9, 10, 16, 22, 27, 41}));
  const ProgramState& s = run.driver.State();
  EXPECT_EQ(s.SelectedList[0], 0);
  EXPECT_EQ(run.view.lastCount, 1);  // the first pick is not counted
  EXPECT_EQ(run.view.lastDrawn, Numbers({41, 32, 24, 2, 22, 19}));
  EXPECT_EQ(s.HitCount, 2);
  EXPECT_EQ(run.view.lastTallies, (Tallies{0, 0, 0, 0}));
  EXPECT_EQ(s.WinFlag, kNo);
  EXPECT_EQ(run.view.wins, 0u);
}

TEST(Driver, FirstWinningDrawingsOfEachKind) {
  struct First {
    std::uint64_t drawing = 0;
    Combination drawn{}, sorted{};
  };
  std::array<First, 3> firsts{};  // 3, 4 and 5 hits
  ReferenceRun run;
  // Stops on the view's own count, just past the first 5-hit drawing (its
  // win is shown after it), whatever the drawings turn out to be.
  run.StopAfter(12494);
  run.view.onWin = [&](Single hits, const Combination& sorted) {
    const int kind = static_cast<int>(hits) - 3;
    ASSERT_TRUE(kind >= 0 && kind < 3) << hits << " hits";
    First& first = firsts[kind];
    if (first.drawing == 0) first = {run.view.draws, run.view.lastDrawn, sorted};
    EXPECT_EQ(run.driver.State().WinFlag, kYes);
  };
  EXPECT_EQ(run.Go(), std::nullopt);
  EXPECT_EQ(firsts[0].drawing, 16u);
  EXPECT_EQ(firsts[0].drawn, Numbers({10, 17, 11, 22, 5, 16}));
  EXPECT_EQ(firsts[0].sorted, Numbers({5, 10, 11, 16, 17, 22}));
  EXPECT_EQ(firsts[1].drawing, 2693u);
  EXPECT_EQ(firsts[1].sorted, Numbers({9, 10, 14, 16, 17, 27}));
  EXPECT_EQ(firsts[2].drawing, 12493u);
  EXPECT_EQ(firsts[2].sorted, Numbers({9, 10, 22, 27, 36, 41}));
}

TEST(Driver, EveryWinningDrawingIsShownAndTallied) {
  ReferenceRun run;
  run.StopAfter(3000);
  run.Go();
  const Tallies& t = run.view.lastTallies;
  EXPECT_EQ(static_cast<std::uint64_t>(t[0] + t[1] + t[2] + t[3]), run.view.wins);
  EXPECT_GT(run.view.wins, 0u);
}

// From drawing 9 the sequence repeats with a period of 2,650,079, and the
// count saturates at 2^24 in single precision.
TALMORVEN_LONG_TEST(Driver, RunPeriodTalliesAndCountLimit) {
  constexpr std::uint64_t kPeriod = 2650079;
  ReferenceRun run;
  Combination drawing9{};
  std::uint64_t repeatAt = 0;
  Tallies afterPeriod{};
  std::uint64_t tallyPassed99999 = 0;
  std::uint64_t countReachedLimit = 0;
  std::uint64_t firstWrongCount = 0;
  Single wrongCount = 0;
  run.view.onDraw = [&](Single count, const Combination& drawn, const Tallies& tallies) {
    // The view's own count of drawings ends the run, whatever the driver's count says.
    const std::uint64_t n = run.view.draws;
    if (n > 16777216 + 3) throw StopRun{};
    if (n == 9) drawing9 = drawn;
    if (repeatAt == 0 && n > 9 && drawn == drawing9) repeatAt = n;
    if (n == 8 + kPeriod) afterPeriod = tallies;
    if (tallyPassed99999 == 0 && tallies[0] > 99999) tallyPassed99999 = n;
    if (countReachedLimit == 0 && count == 16777216.0f) countReachedLimit = n;
    const Single expected = n <= 16777216 ? static_cast<Single>(n) : 16777216.0f;
    if (firstWrongCount == 0 && count != expected) {
      firstWrongCount = n;
      wrongCount = count;
    }
  };
  EXPECT_EQ(run.Go(), std::nullopt);
  EXPECT_EQ(firstWrongCount, 0u) << "drawing " << firstWrongCount << " shown as count " << wrongCount;
  EXPECT_EQ(repeatAt, 9 + kPeriod);
  EXPECT_EQ(afterPeriod, (Tallies{46866, 2534, 58, 0}));
  EXPECT_EQ(tallyPassed99999, 5650708u);
  EXPECT_EQ(countReachedLimit, 16777216u);
}

TEST(Driver, StepBoundariesAreWhereFOneCanEndTheRun) {
  // End the run at every one of the first polls in turn: the status is always 0
  // and no drawing is counted once the poll that ended it has passed.
  for (std::uint64_t stop = 1; stop < 400; stop += 7) {
    ReferenceRun run;
    run.trap.endAtPoll = stop;
    run.StopAfter(5);
    const auto status = run.Go();
    if (stop <= 2) {
      EXPECT_EQ(status, std::nullopt) << "the trap is not armed while the screen is prepared";
      continue;
    }
    ASSERT_EQ(status, 0) << "poll " << stop;
    EXPECT_EQ(run.trap.polls, stop) << "nothing runs after the poll that ends the run";
    EXPECT_EQ(std::count(run.view.calls.begin(), run.view.calls.end(), "ShowEndMessage"), 0);
  }
}

// A generator of the test's own reaches six hits, which the seed never does.
TEST(Driver, SixHitsEndTheLoopAndTheFinalWaitTakesAKey) {
  RecordingView view;
  CountingTrap trap;
  FakeLifecycle program;
  ScriptedGenerator generator({41, 9, 27, 10, 22, 16, 22, 27, 9, 41, 16, 10});
  Driver<ScriptedGenerator> driver(view, trap, program, generator);
  trap.keys = {'x'};
  const int status = RunToEnd(driver);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(generator.seeds, std::vector<int>{0});
  EXPECT_EQ(view.draws, 1u);
  EXPECT_EQ(view.lastCount, 1);
  EXPECT_EQ(view.lastTallies, (Tallies{0, 0, 0, 1}));
  EXPECT_EQ(view.lastHits, 6);
  EXPECT_EQ(view.lastWinning, Numbers({9, 10, 16, 22, 27, 41}));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"PrepareScreen", "ShowStartScreen", "ShowEndMessage",
                                                  "RestoreScreen"}));
  EXPECT_EQ(driver.State().PressedKey.view(), "x");
  EXPECT_EQ(trap.pauses, 0);  // the typed-ahead key ended the wait at once
}

TEST(Driver, FinalWaitPausesBetweenEmptyReadsAndFOneSkipsTheRestore) {
  RecordingView view;
  CountingTrap trap;
  FakeLifecycle program;
  ScriptedGenerator generator({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6});  // the pick, then the same six
  Driver<ScriptedGenerator> driver(view, trap, program, generator);
  view.onWin = [&](Single, const Combination&) { trap.endAtPoll = trap.polls + 40; };
  const int status = RunToEnd(driver);
  EXPECT_EQ(status, 0);
  EXPECT_GT(trap.pauses, 5);
  EXPECT_EQ(view.calls.back(), "ShowEndMessage");  // no RestoreScreen on the F1 path
}

}  // namespace
}  // namespace talmorven::sim
