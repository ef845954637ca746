// The screen after drawing N worked out from the first cycle of the drawings,
// against the step-by-step run: the whole frame (cells, colours, cursor) at
// every N around the cycle's start and end, and where the last winning
// drawing lies in the previous lap; with a script of a short cycle in which
// every drawing wins, past the tallies' limit; with a winning drawing before
// the cycle; and with six hits.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/drawings_run.h"
#include "app/forwarding_view.h"
#include "app/options.h"
#include "app/screen_from_cycle.h"
#include "app/simulator.h"
#include "platform/exit_status.h"
#include "platform/machine.h"
#include "sim/cycle.h"
#include "support/fakes.h"
#include "support/cycle_probe.h"
#include "support/game_search.h"
#include "support/long_test.h"
#include "support/poll_trace.h"
#include "support/run_to_drawing.h"

namespace talmorven::app {
namespace {

using testing::RunToDrawing;

// A script of numbers that the generator draws in turn; after the last it
// goes back to `loop`. Its state is the place in the script.
struct Script {
  std::vector<int> numbers;
  std::uint32_t loop;
};

template <const Script& kScript>
class CyclingScript {
 public:
  static constexpr std::uint32_t kStates = 1 << 10;
  explicit CyclingScript(std::uint32_t state = 0) : at_(state) {}
  void Randomize(std::int16_t) {}
  sim::Single NextRandom() {
    const int n = kScript.numbers[at_];
    at_ = at_ + 1 == kScript.numbers.size() ? kScript.loop : at_ + 1;
    return (static_cast<sim::Single>(n) - 0.5f) / 49.0f;
  }
  std::uint32_t State() const { return at_; }

 private:
  std::uint32_t at_;
};

// The player's 1 to 6, a drawing of no hits, then a cycle of two drawings of three hits each.
const Script kEveryDrawingWins{{1, 2, 3, 4, 5, 6, 40, 41, 42, 43, 44, 45, 1, 2, 3, 30, 31, 32, 33, 34, 35, 4, 5, 6},
                               12};
// The player's 1 to 6, a drawing of three hits, then a cycle of one of none and one of three.
const Script kWinBeforeTheCycle{{1, 2, 3, 4, 5, 6, 1, 2, 3, 40, 41, 42, 43, 44, 45, 46, 47, 48, 4, 5, 6, 30, 31, 32},
                                12};
// The player's 1 to 6, two drawings of three and four hits, then all six.
const Script kSixHitsAtThree{{1, 2, 3, 4, 5, 6, 1, 2, 3, 30, 31, 32, 6, 5, 4, 3, 33, 34, 6, 5, 4, 3, 2, 1}, 0};

// The last winning drawing up to the screen's; 0: none yet.
std::uint64_t LastWin(const sim::ScreenValues& values) {
  return values.lastWinning ? values.lastWinning->drawing : 0;
}

// The screen after a drawing of the step-by-step run, and its last winning drawing.
struct Seen {
  platform::Frame frame;
  std::uint64_t lastWin;
};

// What each drawing in `at` leaves, from one step-by-step run of the whole
// program of `game`; once six hits end the run, the screen of the final wait.
template <class Generator>
std::map<std::uint64_t, Seen> StepByStep(const std::set<std::uint64_t>& at, const sim::Game& game = {}) {
  struct Capture final : ForwardingView {
    void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
      if (at->contains(done)) Note(done);
      if (done++ == *at->rbegin()) throw testing::StopRun{};
      ForwardingView::ShowDrawResult(count, d, t);
    }
    void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
      lastWin = done;
      ForwardingView::ShowWinningDraw(hits, sorted);
    }
    void Note(std::uint64_t n) {
      simulator->WritePending();
      (*frames)[n] = {machine->video.Capture(), lastWin};
    }
    const std::set<std::uint64_t>* at;
    std::map<std::uint64_t, Seen>* frames;
    platform::Machine* machine;
    Simulator<Generator>* simulator;
    std::uint64_t done = 0, lastWin = 0;
  };
  // In the final wait: every drawing from the last on shows its screen.
  struct Wait final : testing::StopInTheWait {
    void PauseForKeys() override {
      for (auto n = view->at->lower_bound(view->done); n != view->at->end(); ++n) view->Note(*n);
      testing::StopInTheWait::PauseForKeys();
    }
    Capture* view;
  };
  std::map<std::uint64_t, Seen> frames;
  platform::Machine machine;
  Capture view;
  Wait wait;
  wait.view = &view;
  Simulator<Generator> simulator(machine, {.view = &view, .polls = &wait}, Generator(), game);
  wait.inner = &simulator.Trap();
  view.inner = &simulator.Screen();
  view.at = &at;
  view.frames = &frames;
  view.machine = &machine;
  view.simulator = &simulator;
  try {
    simulator.Run();
  } catch (const testing::StopRun&) {
  }
  return frames;
}

// The frame the cycle's values give for drawing `n`.
template <class Generator>
platform::Frame FromCycle(const sim::DrawingCycle<Generator>& cycle, std::uint64_t n) {
  platform::Machine machine;
  EXPECT_EQ(ShowScreenOf(machine, cycle.At(testing::Drawing(n))), std::nullopt);
  return machine.video.Capture();
}

// Each drawing of `at` shows the same frame both ways, with the same last winning drawing.
template <class Generator>
void ExpectSameScreens(const sim::DrawingCycle<Generator>& cycle, const std::set<std::uint64_t>& at,
                       const sim::Game& game = {}) {
  const auto seen = StepByStep<Generator>(at, game);
  ASSERT_EQ(seen.size(), at.size());
  for (const auto& [n, step] : seen) {
    const platform::Frame fromCycle = FromCycle(cycle, n);
    EXPECT_EQ(testing::Digest(fromCycle), testing::Digest(step.frame))
        << "drawing " << n << "\nstep by step:\n" << ScreenText(step.frame) << "from the cycle:\n"
        << ScreenText(fromCycle);
    EXPECT_EQ(LastWin(cycle.At(testing::Drawing(n))), step.lastWin) << "drawing " << n;
  }
}

// Drawings around `from`, from `before` ahead of it to `after` past it.
void AddAround(std::set<std::uint64_t>& at, std::uint64_t from, std::uint64_t before, std::uint64_t after) {
  for (std::uint64_t n = from - before; n <= from + after; ++n) at.insert(n);
}

TALMORVEN_LONG_TEST(ScreenFromCycle, AgreesWithTheRunAroundTheCyclesStartAndEnd) {
  const sim::DrawingCycle<sim::RandomGenerator> cycle(sim::RandomGenerator(), sim::Game{}, [](std::uint64_t) {});
  const std::uint64_t start = testing::CycleProbe::Start(cycle), repeat = testing::CycleProbe::Repeat(cycle);
  const std::uint64_t period = repeat - start;
  ASSERT_GT(period, 1000u);
  std::set<std::uint64_t> at;
  AddAround(at, start, start - 1, 20);  // drawing 1 on, past the first winning drawing
  AddAround(at, repeat, 12, 12);        // the first lap's end: its first drawings are not winning ones
  AddAround(at, repeat + period, 3, 3);
  // The last winning drawing of the first lap is still on the screen in the second.
  const sim::ScreenValues second = cycle.At(testing::Drawing(repeat));
  EXPECT_GT(LastWin(second), 0u);
  EXPECT_LT(LastWin(second), repeat);
  EXPECT_EQ(second.drawn, cycle.At(testing::Drawing(start)).drawn);
  ExpectSameScreens(cycle, at);
}

// A run of two drawings a lap, each with three hits: the count and the
// tally of three hits stop at 16,777,216, shown the same both ways.
TALMORVEN_LONG_TEST(ScreenFromCycle, AgreesWithTheRunPastTheTalliesLimitWhenEveryDrawingWins) {
  using Generator = CyclingScript<kEveryDrawingWins>;
  const sim::DrawingCycle<Generator> cycle(Generator(), sim::Game{}, [](std::uint64_t) {});
  EXPECT_EQ(testing::CycleProbe::Start(cycle), 2u);
  EXPECT_EQ(testing::CycleProbe::Repeat(cycle), 4u);
  constexpr std::uint64_t kLimit = 16'777'216;
  std::set<std::uint64_t> at;
  AddAround(at, 1, 0, 6);
  AddAround(at, kLimit, 2, 3);
  EXPECT_EQ(cycle.At(testing::Drawing(kLimit)).tallies, (sim::Tallies{16'777'215, 0, 0, 0}));
  EXPECT_EQ(cycle.At(testing::Drawing(kLimit + 1)).tallies, (sim::Tallies{16'777'216, 0, 0, 0}));
  EXPECT_EQ(cycle.At(testing::Drawing(9'223'372'036'854'775'807u)).tallies, (sim::Tallies{16'777'216, 0, 0, 0}));
  EXPECT_EQ(cycle.At(testing::Drawing(9'223'372'036'854'775'807u)).count, 16'777'216.0f);
  ExpectSameScreens(cycle, at);
}

// A single-precision counter counts every whole number up to 2^24 and stops there.
TEST(DrawingScreen, CountsStopAtTheLargestWholeNumberSinglePrecisionHolds) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 24;
  EXPECT_EQ(sim::CountedTo(0), 0.0f);
  EXPECT_EQ(sim::CountedTo((std::uint64_t{1} << 23) + 1), 8'388'609.0f);
  EXPECT_EQ(sim::CountedTo(kLimit - 1), 16'777'215.0f);
  EXPECT_EQ(sim::CountedTo(kLimit), 16'777'216.0f);
  EXPECT_EQ(sim::CountedTo(kLimit + 1), 16'777'216.0f);
  EXPECT_EQ(sim::CountedTo(kLimit + 5), 16'777'216.0f);  // not rounded to the nearest float, 16,777,220
  EXPECT_EQ(sim::CountedTo(9'223'372'036'854'775'807u), 16'777'216.0f);
}

// The all-winning script in milliseconds: a lap whose first drawing wins shows
// that drawing as the last win, and the tallies stop where the count does.
TEST(DrawingScreen, AgreesWithTheRunWhenTheCyclesFirstDrawingWins) {
  using Generator = CyclingScript<kEveryDrawingWins>;
  const sim::DrawingCycle<Generator> cycle(Generator(), sim::Game{}, [](std::uint64_t) {});
  ASSERT_EQ(testing::CycleProbe::Start(cycle), 2u);
  ASSERT_EQ(testing::CycleProbe::Repeat(cycle), 4u);
  constexpr std::uint64_t kLimit = 16'777'216;
  EXPECT_EQ(LastWin(cycle.At(testing::Drawing(1'000'000))), 1'000'000u);  // even: the lap's first drawing
  EXPECT_EQ(LastWin(cycle.At(testing::Drawing(1'000'001))), 1'000'001u);
  EXPECT_EQ(cycle.At(testing::Drawing(kLimit)).tallies, (sim::Tallies{16'777'215, 0, 0, 0}));
  EXPECT_EQ(cycle.At(testing::Drawing(kLimit + 1)).tallies, (sim::Tallies{16'777'216, 0, 0, 0}));
  EXPECT_EQ(cycle.At(testing::Drawing(kLimit + 5)).tallies, (sim::Tallies{16'777'216, 0, 0, 0}));
  EXPECT_EQ(cycle.At(testing::Drawing(kLimit + 5)).count, 16'777'216.0f);
  ExpectSameScreens(cycle, {1, 2, 3, 4, 5, 6, 7, 8});
}

// A lap that starts with a drawing of no hits shows the previous lap's
// winning drawing, not the one before the cycle.
TEST(ScreenFromCycle, AgreesWithTheRunWhenAWinningDrawingComesBeforeTheCycle) {
  using Generator = CyclingScript<kWinBeforeTheCycle>;
  const sim::DrawingCycle<Generator> cycle(Generator(), sim::Game{}, [](std::uint64_t) {});
  EXPECT_EQ(testing::CycleProbe::Start(cycle), 2u);
  EXPECT_EQ(LastWin(cycle.At(testing::Drawing(1'000'000'000'000ull))), 999'999'999'999u);
  ExpectSameScreens(cycle, {1, 2, 3, 4, 5, 6, 7});
}

// Drawings count from 1: the first is the one drawn after the player's
// combination, and there is no drawing 0 to ask for, of the cycle (it does
// not build) or of the --drawings run (a usage error, with nothing written).
TEST(DrawingCycle, CountsFromOneAndHasNoDrawingZero) {
  static_assert(!std::is_convertible_v<std::uint64_t, sim::DrawingNumber>, "At(0) would build");
  EXPECT_EQ(sim::DrawingNumber::Of(0), std::nullopt);
  EXPECT_EQ(sim::DrawingNumber::Of(1)->Value(), 1u);
  EXPECT_EQ(sim::DrawingNumber::Of(kMaxDrawings)->Value(), kMaxDrawings);

  using Generator = CyclingScript<kWinBeforeTheCycle>;
  const sim::DrawingCycle<Generator> cycle(Generator(), sim::Game{}, [](std::uint64_t) {});
  const sim::ScreenValues first = cycle.At(testing::Drawing(1));
  EXPECT_EQ(first.drawing, 1u);
  EXPECT_EQ(first.count, 1.0f);
  EXPECT_EQ(first.selected, (sim::Combination{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(first.drawn, (sim::Combination{1, 2, 3, 40, 41, 42}));
  EXPECT_EQ(first.tallies, (sim::Tallies{1, 0, 0, 0}));
  EXPECT_EQ(LastWin(first), 1u);
  EXPECT_FALSE(first.theEnd);

  char* written = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&written, &size);
  EXPECT_EQ(RunDrawings(0, out, nullptr, true), platform::exit_status::kUsage);
  std::fclose(out);
  EXPECT_EQ(size, 0u);
  std::free(written);
}

// Six hits end the run: any drawing after shows the screen of the last.
TEST(ScreenFromCycle, SixHitsAreTheLastScreenForAnyLaterDrawing) {
  using Generator = CyclingScript<kSixHitsAtThree>;
  const sim::DrawingCycle<Generator> cycle(Generator(), sim::Game{}, [](std::uint64_t) {});
  EXPECT_EQ(cycle.EndsAt(), 3u);
  for (const std::uint64_t n : {3ull, 4ull, 1'000'000'000'000ull}) {
    platform::Machine machine;
    ASSERT_FALSE(RunToDrawing(machine, n, nullptr, Generator()).has_value());
    // The whole frame: cursor and colours show the order of the last two operations.
    EXPECT_EQ(testing::Digest(FromCycle(cycle, n)), testing::Digest(machine.video.Capture())) << "drawing " << n;
    EXPECT_EQ(ScreenText(FromCycle(cycle, n)), ScreenText(machine.video.Capture())) << "drawing " << n;
    EXPECT_EQ(LastWin(cycle.At(testing::Drawing(n))), 3u);
    EXPECT_EQ(cycle.At(testing::Drawing(n)).count, 3.0f);
  }
  ExpectSameScreens(cycle, {1, 2});
}

// Games of their own, chosen by searching: a seed whose run ends by itself,
// seed 0 with the numbers of its drawing 3, which end the run before the
// cycle starts, and a seed other than 0 whose run never ends. Around the end
// the screen is the final wait's, "THE END" included, at the end and past it.
TALMORVEN_LONG_TEST(ScreenFromCycle, AgreesWithTheRunOfAGameOfItsOwn) {
  const auto ending = testing::FirstSeed([](const testing::Cycle& c) { return c.EndsAt().has_value(); });
  const auto endless = testing::FirstSeed([](const testing::Cycle& c) { return !c.EndsAt(); });
  ASSERT_TRUE(ending && endless);
  for (const sim::Game& game : {*ending, testing::NumbersOfDrawing(3)}) {
    SCOPED_TRACE("seed " + std::to_string(game.seed) + (game.selected ? " with numbers" : ""));
    const testing::Cycle cycle = testing::SearchOf(game);
    ASSERT_TRUE(cycle.EndsAt().has_value());
    const std::uint64_t end = *cycle.EndsAt();
    // Bounded: a run that missed its end would go on for ever.
    std::set<std::uint64_t> at{1, 2, 3, end + 1000};
    AddAround(at, end, std::min<std::uint64_t>(end - 1, 3), 3);
    ExpectSameScreens(cycle, at, game);
    EXPECT_EQ(cycle.At(testing::Drawing(9'223'372'036'854'775'807u)), cycle.At(testing::Drawing(end)));
    EXPECT_NE(ScreenText(FromCycle(cycle, end)).find("THE END"), std::string::npos);
    EXPECT_EQ(ScreenText(FromCycle(cycle, end - 1)).find("THE END"), std::string::npos);
    EXPECT_EQ(cycle.At(testing::Drawing(end + 1)).drawing, end);
    EXPECT_EQ(cycle.At(testing::Drawing(end)).tallies[3], 1.0f);
  }
  EXPECT_EQ(testing::SearchOf(testing::NumbersOfDrawing(3)).EndsAt(), 3u);
  const testing::Cycle cycle = testing::SearchOf(*endless);
  const std::uint64_t start = testing::CycleProbe::Start(cycle), repeat = testing::CycleProbe::Repeat(cycle);
  std::set<std::uint64_t> at{1, 2, 3};
  AddAround(at, start, std::min<std::uint64_t>(start - 1, 3), 3);
  AddAround(at, repeat, 3, 3);
  AddAround(at, 2 * repeat - start, 3, 3);
  ExpectSameScreens(cycle, at, *endless);
}

}  // namespace
}  // namespace talmorven::app
