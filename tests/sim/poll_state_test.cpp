// The state the driver hands over at a poll, against the literal routines:
// at every poll of the first few hundred drawings, and, ending the run, at
// polls taken at random over a few million (labelled long).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/driver.h"
#include "support/fakes.h"
#include "support/reference/literal_driver.h"
#include "support/game_search.h"
#include "support/long_test.h"

namespace talmorven::sim {
namespace {

using testing::FakeLifecycle;
using testing::LiteralDriver;
using testing::RecordingView;
using testing::StopRun;

// A trap that takes the slow path at every poll once `SlowFromNow` was
// called (or from the start): `atPoll` runs there, and the poll `endAt`
// polls later ends the run through the bound handler.
class ProbeTrap final : public ExitKeyTrap {
 public:
  explicit ProbeTrap(bool slow) {
    if (slow) SlowFromNow();
  }
  void SlowFromNow() { ready_.store(true); }
  void ArmExitKey(ExitHandler& handler) override { handler_ = &handler; }
  KeyText ReadKeyNoWait() override { return {}; }
  // No key comes: the run stops in the final wait.
  void PauseForKeys() override { throw StopRun{}; }

  std::function<void()> atPoll;
  std::uint64_t polls = 0;  // slow polls so far
  std::uint64_t endAt = 0;  // 0: never

 private:
  void ActOnPress() override {
    ++polls;
    if (atPoll) atPoll();
    if (polls == endAt && handler_ != nullptr) handler_->ExitKeyHandler();
  }
  ExitHandler* handler_ = nullptr;
};

// What a poll's slow path finds: the program state and the generator.
struct Snapshot {
  ProgramState state;
  std::uint32_t generator = 0;

  friend bool operator==(const Snapshot& a, const Snapshot& b) {
    const ProgramState &x = a.state, &y = b.state;
    return x.SelectedList == y.SelectedList && x.DrawnList == y.DrawnList && x.DrawCount == y.DrawCount &&
           x.HitCount == y.HitCount && x.HitTally == y.HitTally && x.WinFlag == y.WinFlag &&
           x.SeedValue == y.SeedValue && x.PressedKey == y.PressedKey && a.generator == b.generator;
  }
};

std::string Text(const Snapshot& s) {
  std::ostringstream text;
  const auto list = [&text](const char* name, const auto& values) {
    text << name;
    for (const Single v : values) text << ' ' << v;
    text << "; ";
  };
  list("drawn", s.state.DrawnList);
  list("selected", s.state.SelectedList);
  list("tallies", s.state.HitTally);
  text << "count " << s.state.DrawCount << "; hits " << s.state.HitCount << "; win '" << s.state.WinFlag
       << "'; generator " << s.generator;
  return text.str();
}

// One run of a driver over fakes, playing `game`; the view stops it after
// `drawings` drawings, the final wait if six hits come first.
template <template <class> class DriverOf>
struct Probe {
  explicit Probe(std::uint64_t drawings, bool slow, const Game& game = {})
      : trap(slow), driver(view, trap, program, generator, game) {
    view.onDraw = [this, drawings](Single, const Combination&, const Tallies&) {
      if (view.draws > drawings) throw StopRun{};
    };
  }
  Snapshot Now() const { return {driver.State(), generator.State()}; }
  // Runs until the view stops it or a poll ends it; returns what the driver holds then.
  Snapshot Go() {
    try {
      driver.Run();
    } catch (const StopRun&) {
    } catch (const platform::ProcessExit&) {
    }
    return Now();
  }

  RecordingView view;
  ProbeTrap trap;
  FakeLifecycle program;
  RandomGenerator generator;
  DriverOf<RandomGenerator> driver;
};

// What the slow path finds at every poll of a run to `drawings` drawings,
// and, as a snapshot of their own, the driver's state when each of the two
// screen operations of a drawing is called, with what that is handed.
template <template <class> class DriverOf>
std::vector<Snapshot> AtEveryPoll(std::uint64_t drawings, bool slow = true, const Game& game = {}) {
  Probe<DriverOf> run(drawings, slow, game);
  std::vector<Snapshot> seen;
  run.trap.atPoll = [&] { seen.push_back(run.Now()); };
  const auto stop = run.view.onDraw;
  run.view.onDraw = [&, stop](Single count, const Combination& drawn, const Tallies& tallies) {
    Snapshot shown = run.Now();
    shown.state.DrawCount = count;
    std::copy(drawn.begin(), drawn.end(), shown.state.DrawnList.begin() + 1);
    shown.state.HitTally = tallies;
    seen.push_back(shown);
    stop(count, drawn, tallies);
  };
  run.view.onWin = [&](Single hits, const Combination& sorted) {
    Snapshot shown = run.Now();
    shown.state.HitCount = hits;
    std::copy(sorted.begin(), sorted.end(), shown.state.DrawnList.begin() + 1);
    seen.push_back(shown);
  };
  run.Go();
  return seen;
}

// The first poll where two runs differ, with what each found, or "".
std::string FirstDifference(const std::vector<Snapshot>& literal, const std::vector<Snapshot>& fast) {
  for (std::size_t poll = 0; poll < literal.size() && poll < fast.size(); ++poll) {
    if (!(literal[poll] == fast[poll])) {
      return "poll " + std::to_string(poll + 1) + "\n literal: " + Text(literal[poll]) + "\n program: " +
             Text(fast[poll]);
    }
  }
  if (literal.size() != fast.size()) {
    return "polls: literal " + std::to_string(literal.size()) + ", program " + std::to_string(fast.size());
  }
  return "";
}

// Every poll of the first 400 drawings, winning ones among them: the same
// number of polls, each finding the same state. Each slow path returns, so
// this also shows that one leaves the run as it was.
TEST(PollState, EveryPollOfTheFirstDrawingsHandsOverTheLiteralState) {
  constexpr std::uint64_t kDrawings = 400;
  const auto literal = AtEveryPoll<LiteralDriver>(kDrawings);
  const auto fast = AtEveryPoll<Driver>(kDrawings);
  ASSERT_GT(literal.size(), kDrawings * 80);
  EXPECT_EQ(FirstDifference(literal, fast), "");
}

// Without a slow poll, the state is written for the screen operations alone.
TEST(PollState, ScreenOperationsFindTheLiteralStateWithoutASlowPoll) {
  EXPECT_EQ(FirstDifference(AtEveryPoll<LiteralDriver>(400, false), AtEveryPoll<Driver>(400, false)), "");
}

// Ending the run at a poll leaves what that poll handed over: every poll of
// the first drawings and every 29th of the first 300.
TEST(PollState, EndingAtAPollLeavesTheLiteralState) {
  for (std::uint64_t endAt = 1; endAt < 300 * 110; endAt += endAt < 700 ? 1 : 29) {
    Probe<LiteralDriver> literal(300, true);
    Probe<Driver> fast(300, true);
    literal.trap.endAt = fast.trap.endAt = endAt;
    const Snapshot a = literal.Go(), b = fast.Go();
    ASSERT_EQ(fast.trap.polls, literal.trap.polls) << "ended at poll " << endAt;
    ASSERT_TRUE(a == b) << "ended at poll " << endAt << "\n literal: " << Text(a) << "\n program: " << Text(b);
  }
}

// Polls at random over four million drawings (24 of them): the run goes at full speed to
// a drawing, then takes the slow path at every poll and ends some polls on.
TALMORVEN_LONG_TEST(PollState, EndingAtRandomPollsOverMillionsOfDrawingsLeavesTheLiteralState) {
  std::mt19937_64 random(14);
  std::uniform_int_distribution<std::uint64_t> drawing(1, 4'000'000), poll(1, 250);
  for (int sample = 0; sample < 24; ++sample) {
    const std::uint64_t from = drawing(random), endAt = poll(random);
    Probe<LiteralDriver> literal(5'000'000, false);
    Probe<Driver> fast(5'000'000, false);
    for (auto* trap : {&literal.trap, &fast.trap}) trap->endAt = endAt;
    literal.view.onDraw = [&](Single, const Combination&, const Tallies&) {
      if (literal.view.draws == from) literal.trap.SlowFromNow();
    };
    fast.view.onDraw = [&](Single, const Combination&, const Tallies&) {
      if (fast.view.draws == from) fast.trap.SlowFromNow();
    };
    const Snapshot a = literal.Go(), b = fast.Go();
    ASSERT_EQ(fast.trap.polls, endAt);
    ASSERT_TRUE(a == b) << "drawing " << from << ", poll " << endAt << "\n literal: " << Text(a)
                        << "\n program: " << Text(b);
  }
}

// Games of their own, chosen by searching: a seed whose run never ends, and
// seed 0 with the numbers of its drawing 3, which ends there. Every poll
// finds the literal state, the seed's and the numbers' own, up to the final
// wait; and with the numbers the drawings are the seed's, the first pick
// drawn and thrown away.
TEST(PollState, AGameOfItsOwnHandsOverTheLiteralStateAtEveryPoll) {
  const auto endless = testing::FirstSeed([](const testing::Cycle& c) { return !c.EndsAt(); });
  ASSERT_TRUE(endless.has_value());
  Game endlessWithNumbers = *endless;
  endlessWithNumbers.selected = Combination{4, 8, 15, 16, 23, 42};
  for (const Game& game : {*endless, endlessWithNumbers, testing::NumbersOfDrawing(3)}) {
    SCOPED_TRACE("seed " + std::to_string(game.seed) + (game.selected ? " with numbers" : ""));
    const auto literal = AtEveryPoll<LiteralDriver>(300, true, game);
    EXPECT_EQ(FirstDifference(literal, AtEveryPoll<Driver>(300, true, game)), "");
    ASSERT_FALSE(literal.empty());
    EXPECT_EQ(literal.back().state.SeedValue, static_cast<Single>(game.seed));
    if (game.selected) {
      EXPECT_EQ(literal.back().state.Selected(), *game.selected);
    }
  }
  // Drawing 3's numbers end the run there: "THE END", then the wait.
  Probe<Driver> ended(300, false, testing::NumbersOfDrawing(3));
  ended.Go();
  EXPECT_EQ(ended.view.draws, 3u);
  EXPECT_EQ(ended.view.calls.back(), "ShowEndMessage");
}

TEST(PollState, NumbersOfTheirOwnLeaveTheSeedsDrawings) {
  const auto seed = testing::FirstSeed([](const testing::Cycle& c) { return !c.EndsAt(); });
  ASSERT_TRUE(seed.has_value());
  Game own = *seed;
  own.selected = Combination{4, 8, 15, 16, 23, 42};
  Probe<Driver> plain(2000, false, *seed), played(2000, false, own);
  std::vector<Combination> a, b;
  plain.view.onDraw = [&](Single, const Combination& d, const Tallies&) {
    a.push_back(d);
    if (plain.view.draws > 2000) throw StopRun{};
  };
  played.view.onDraw = [&](Single, const Combination& d, const Tallies&) {
    b.push_back(d);
    if (played.view.draws > 2000) throw StopRun{};
  };
  plain.Go();
  played.Go();
  EXPECT_EQ(a, b);
  EXPECT_EQ(played.view.selected, *own.selected);
  EXPECT_NE(plain.view.selected, *own.selected);
  EXPECT_NE(plain.view.lastTallies, played.view.lastTallies) << "other numbers, other hits";
}

// A seed whose run ends by itself, found by searching: both drivers run to
// the end at full speed and stop in the final wait with the same state, at
// the drawing the cycle search found.
TALMORVEN_LONG_TEST(PollState, ASeedThatEndsReachesTheWaitWithTheLiteralState) {
  const auto game = testing::FirstSeed([](const testing::Cycle& c) { return c.EndsAt().has_value(); });
  ASSERT_TRUE(game.has_value());
  const auto end = testing::SearchOf(*game).EndsAt();
  Probe<LiteralDriver> literal(*end + 10, false, *game);
  Probe<Driver> fast(*end + 10, false, *game);
  const Snapshot a = literal.Go(), b = fast.Go();
  EXPECT_TRUE(a == b) << "\n literal: " << Text(a) << "\n program: " << Text(b);
  EXPECT_EQ(literal.view.draws, *end);
  EXPECT_EQ(fast.view.draws, *end);
  EXPECT_EQ(a.state.HitCount, 6);
  EXPECT_EQ(fast.view.calls.back(), "ShowEndMessage");
}

}  // namespace
}  // namespace talmorven::sim
