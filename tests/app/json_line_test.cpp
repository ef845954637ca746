// The --json line: how the values are written, and that they are those the
// screen of the drawing asked for is printed from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/drawings_run.h"
#include "app/json_line.h"
#include "app/options.h"
#include "support/cycle_probe.h"
#include "support/game_search.h"
#include "support/long_test.h"
#include "support/run_to_drawing.h"
#include "support/value_recorder.h"

namespace talmorven::app {
namespace {

using testing::RunToDrawing;
using testing::ValueRecorder;

// What RunDrawings writes for drawing `last` of `game` with --json, caught in
// memory (a temporary file would be written outside the build folder).
std::string JsonOutput(std::uint64_t last, const sim::Game& game = {}) {
  char* written = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&written, &size);
  EXPECT_EQ(RunDrawings(last, out, nullptr, true, game), 0);
  std::fclose(out);
  std::string text(written, size);
  std::free(written);
  return text;
}

TEST(JsonLine, WritesEveryValueAsAPlainWholeNumber) {
  sim::ScreenValues values;
  values.drawing = kMaxDrawings;
  values.count = 16777216.0f;
  values.selected = {9, 10, 16, 22, 27, 41};
  values.drawn = {46, 28, 18, 43, 34, 27};
  // 1,000,000 is shortest as 1e+06; a tally past the count's limit stays at it.
  values.tallies = {1000000.0f, 6419.0f, 149.0f, 0.0f};
  EXPECT_EQ(JsonLine(values, std::nullopt),
            "{\"drawing\":9223372036854775807,\"count\":16777216,\"player\":[9,10,16,22,27,41],"
            "\"drawn\":[46,28,18,43,34,27],"
            "\"tallies\":{\"three_hits\":1000000,\"four_hits\":6419,\"five_hits\":149,\"six_hits\":0},"
            "\"last_winning\":null,\"ends_at\":null}\n");
  values.lastWinning = sim::WinningDrawing{.drawing = 12493, .hits = 5.0f, .sorted = {5, 10, 22, 26, 27, 39}};
  const std::string line = JsonLine(values, std::nullopt);
  EXPECT_TRUE(line.ends_with(",\"last_winning\":{\"hits\":5,\"numbers\":[5,10,22,26,27,39]},\"ends_at\":null}\n"))
      << line;
  // The drawing that ends the run, past 2^53 as every drawing number may be.
  EXPECT_TRUE(JsonLine(values, 9007199254740993u).ends_with(",\"ends_at\":9007199254740993}\n"));
}

TEST(JsonLine, HoldsTheValuesOfTheDrawingAskedForNotOfTheOneAfter) {
  struct Case {
    std::uint64_t drawing;
    std::string json;
  };
  const std::string player = "\"player\":[9,10,16,22,27,41]";
  const Case cases[] = {
      // Drawing 16 is the first win: when the run stops, the program has drawn
      // and counted it, but the screen of 15 shows neither.
      {15, "{\"drawing\":15,\"count\":15," + player + ",\"drawn\":[2,26,43,12,21,28],"
           "\"tallies\":{\"three_hits\":0,\"four_hits\":0,\"five_hits\":0,\"six_hits\":0},\"last_winning\":null,"
           "\"ends_at\":null}\n"},
      {16, "{\"drawing\":16,\"count\":16," + player + ",\"drawn\":[10,17,11,22,5,16],"
           "\"tallies\":{\"three_hits\":1,\"four_hits\":0,\"five_hits\":0,\"six_hits\":0},"
           "\"last_winning\":{\"hits\":3,\"numbers\":[5,10,11,16,17,22]},\"ends_at\":null}\n"},
      // The first with five hits: the winning row holds it, sorted.
      {12493, "{\"drawing\":12493,\"count\":12493," + player + ",\"drawn\":[27,36,10,22,41,9],"
              "\"tallies\":{\"three_hits\":230,\"four_hits\":6,\"five_hits\":1,\"six_hits\":0},"
              "\"last_winning\":{\"hits\":5,\"numbers\":[9,10,22,27,36,41]},\"ends_at\":null}\n"},
      // The drawing after a win: the winning row still holds that win.
      {17, "{\"drawing\":17,\"count\":17," + player + ",\"drawn\":[24,14,44,10,18,12],"
           "\"tallies\":{\"three_hits\":1,\"four_hits\":0,\"five_hits\":0,\"six_hits\":0},"
           "\"last_winning\":{\"hits\":3,\"numbers\":[5,10,11,16,17,22]},\"ends_at\":null}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonOutput(c.drawing), c.json) << c.drawing;
  }
}

// The values --json takes from the cycle are those the step-by-step run hands
// to the screen, before and after the first wins and far into the run.
TEST(JsonLine, TheCyclesValuesAreThoseTheRunHandsToTheScreen) {
  const sim::DrawingCycle<sim::RandomGenerator> cycle(sim::RandomGenerator(), sim::Game{}, [](std::uint64_t) {});
  for (const std::uint64_t drawing : {1u, 15u, 16u, 17u, 2693u, 12493u, 1000000u}) {
    platform::Machine machine;
    ValueRecorder recorder;
    ASSERT_FALSE(RunToDrawing(machine, drawing, nullptr, sim::RandomGenerator(), &recorder).has_value());
    EXPECT_EQ(cycle.At(testing::Drawing(drawing)), recorder.Values()) << drawing;
  }
}

// A game that ends, chosen by searching: the values are those the run
// hands to the screen before, at and past the end, where the drawing is
// the last one; ends_at names it whatever the drawing asked for.
TEST(JsonLine, AGameThatEndsHasTheRunsValuesAndWhereItEnds) {
  for (const sim::Game& game :
       {testing::NumbersOfDrawing(3),
        *testing::FirstSeed([](const testing::Cycle& c) { return c.EndsAt() && *c.EndsAt() < 1'000'000; })}) {
    SCOPED_TRACE("seed " + std::to_string(game.seed));
    const testing::Cycle cycle = testing::SearchOf(game);
    const std::uint64_t end = *cycle.EndsAt();
    for (const std::uint64_t drawing : {end - 1, end, end + 1, end + 1000}) {
      platform::Machine machine;
      ValueRecorder recorder;
      ASSERT_FALSE(RunToDrawing(machine, drawing, nullptr, sim::RandomGenerator(), &recorder, game).has_value());
      EXPECT_EQ(cycle.At(testing::Drawing(drawing)), recorder.Values()) << drawing;
      EXPECT_EQ(recorder.Values().theEnd, drawing >= end) << drawing;
      const std::string json = JsonOutput(drawing, game);
      EXPECT_TRUE(json.starts_with("{\"drawing\":" + std::to_string(std::min(drawing, end)) + ",")) << json;
      EXPECT_TRUE(json.ends_with(",\"ends_at\":" + std::to_string(end) + "}\n")) << json;
    }
    EXPECT_EQ(JsonOutput(kMaxDrawings, game), JsonOutput(end, game));
  }
}

// A seed other than 0 whose run never ends, chosen by searching: the values
// around its cycle's start and the first lap's end are those the run hands
// to the screen, and ends_at is null.
TALMORVEN_LONG_TEST(JsonLine, ASeedThatNeverEndsHasTheRunsValuesAroundItsCycle) {
  const auto game = testing::FirstSeed([](const testing::Cycle& c) { return !c.EndsAt(); });
  ASSERT_TRUE(game.has_value());
  const testing::Cycle cycle = testing::SearchOf(*game);
  const std::uint64_t start = testing::CycleProbe::Start(cycle), repeat = testing::CycleProbe::Repeat(cycle);
  for (const std::uint64_t drawing : {start, start + 1, repeat - 1, repeat, repeat + 1}) {
    platform::Machine machine;
    ValueRecorder recorder;
    ASSERT_FALSE(RunToDrawing(machine, drawing, nullptr, sim::RandomGenerator(), &recorder, *game).has_value());
    EXPECT_EQ(cycle.At(testing::Drawing(drawing)), recorder.Values()) << drawing;
    EXPECT_TRUE(JsonOutput(drawing, *game).ends_with(",\"ends_at\":null}\n")) << drawing;
  }
}

}  // namespace
}  // namespace talmorven::app
