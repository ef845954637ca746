#include "web/page_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/screen_from_cycle.h"
#include "support/game_search.h"
#include "support/in_memory_run.h"
#include "support/poll_trace.h"

namespace talmorven::web {
namespace {

using std::chrono::nanoseconds;

// A page that keeps what the run hands it and acts at the run's yields.
class RecordingPage final : public Page {
 public:
  struct Shown {
    platform::Frame frame;
    Progress progress;
  };
  bool WantsFrame() override { return true; }
  void Show(const platform::Frame& frame, const Progress& progress) override { shown.push_back({frame, progress}); }
  void Yield(nanoseconds limit) override {
    yields.push_back(limit);
    if (atYield) atYield(limit);
  }
  std::vector<Shown> shown;
  std::vector<nanoseconds> yields;
  std::function<void(nanoseconds)> atYield;
};

// The screen after drawing `drawing` of `game`, as the cycle gives it.
platform::Frame ScreenAfter(const testing::Cycle& cycle, std::uint64_t drawing) {
  platform::Machine machine;
  EXPECT_EQ(app::ShowScreenOf(machine, cycle.At(*sim::DrawingNumber::Of(drawing))), std::nullopt);
  return machine.video.Capture();
}

std::string Text(const platform::Frame& frame) {
  std::string text;
  for (const platform::Cell& cell : frame.cells) text += static_cast<char>(cell.character);
  return text;
}

TEST(PageRun, EachFrameAtATurnIsTheScreenAfterTheDrawingItReportsAndF1EndsTheRun) {
  platform::Machine machine;
  RecordingPage page;
  PageRun run(machine, 0, {}, page);
  page.atYield = [&](nanoseconds) {
    if (page.yields.size() == 4) machine.keyboard.KeyDown(platform::keys::kF1, 0);
  };
  const platform::ProcessExit exit = run.Run();
  EXPECT_EQ(exit.status, 0);
  EXPECT_TRUE(run.EndedByExitKey());
  ASSERT_GE(page.shown.size(), 3U);
  const testing::Cycle cycle = testing::SearchOf({});
  std::uint64_t before = 0;
  for (const RecordingPage::Shown& shown : page.shown) {
    EXPECT_GT(shown.progress.drawing, before);
    before = shown.progress.drawing;
    EXPECT_EQ(shown.progress.endsAt, std::nullopt);
    const platform::Frame expected = ScreenAfter(cycle, shown.progress.drawing);
    EXPECT_EQ(Text(shown.frame), Text(expected)) << "drawing " << shown.progress.drawing;
    EXPECT_EQ(shown.frame.cells, expected.cells) << "drawing " << shown.progress.drawing;
  }
  // Every turn but the one F1 ended gave the browser its turn and nothing more.
  for (const nanoseconds limit : page.yields) EXPECT_EQ(limit, nanoseconds::zero());
  EXPECT_GE(run.Reached().drawing, before);
}

TEST(PageRun, TheFinalWaitYieldsToTheBrowserUntilAKeyEndsIt) {
  const sim::Game game = testing::NumbersOfDrawing(300);
  const std::optional<std::uint64_t> end = testing::SearchOf(game).EndsAt();
  ASSERT_TRUE(end);
  platform::Machine machine;
  RecordingPage page;
  PageRun run(machine, 0, game, page);
  page.atYield = [&](nanoseconds limit) {
    if (limit > nanoseconds::zero() && page.yields.size() == 3) machine.keyboard.KeyDown(30, 'a');
  };
  const platform::ProcessExit exit = run.Run();
  EXPECT_EQ(exit.status, 0);
  EXPECT_FALSE(run.EndedByExitKey());
  EXPECT_EQ(run.Reached().endsAt, end);
  EXPECT_EQ(page.yields.size(), 3U);  // the wait went on until the key came
  ASSERT_FALSE(page.shown.empty());
  const RecordingPage::Shown& waiting = page.shown.back();
  EXPECT_EQ(waiting.progress.endsAt, end);
  EXPECT_NE(Text(waiting.frame).find("THE END"), std::string::npos);
  // The 80-column screen of the end, brown on brown.
  EXPECT_EQ(machine.video.Columns(), platform::kWideColumns);
  EXPECT_EQ(machine.video.ReadCell({0, 0}).attribute, 0x66);
}

TEST(PageRun, KeepsEveryPollOfTheRunWithItsTurnsAndARate) {
  // A run long enough for several turns, ended by its six hits and a key typed
  // during the run, so that the final wait takes it at once.
  const sim::Game game = testing::NumbersOfDrawing(200'000);
  const auto pollsOf = [&game](std::uint64_t rate, std::size_t* turns) {
    std::uint64_t polls = 0;
    testing::WatchingTrap watching;
    watching.atPoll = [&polls] { ++polls; };
    platform::Machine machine;
    machine.keyboard.KeyDown(30, 'a');
    RecordingPage page;
    PageRun run(machine, rate, game, page, &watching);
    watching.inner = &run.Trap();
    EXPECT_EQ(run.Run().status, 0);
    if (turns != nullptr) *turns = page.yields.size();
    return polls;
  };
  testing::InMemoryRun<> reference(3, sim::RandomGenerator(), testing::Polls::kWatched, game);
  std::uint64_t referencePolls = 0;
  reference.polls.atPoll = [&referencePolls] { ++referencePolls; };
  reference.machine.keyboard.KeyDown(30, 'a');
  ASSERT_EQ(reference.Run()->status, 0);
  std::size_t turns = 0;
  EXPECT_EQ(pollsOf(0, &turns), referencePolls);
  EXPECT_GE(turns, 1U);
  EXPECT_EQ(pollsOf(100'000'000, nullptr), referencePolls);
}

}  // namespace
}  // namespace talmorven::web
