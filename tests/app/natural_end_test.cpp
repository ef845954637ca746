// The natural end of a game that reaches six hits, over the in-memory
// machine, with a seed or numbers found by searching: drawing K counted and
// shown, "THE END", then the final wait, which a key ends through the
// screen's restoration and F1 through the trap, without it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/drawings_run.h"
#include "platform/keyboard.h"
#include "support/game_search.h"
#include "support/in_memory_run.h"

namespace talmorven::app {
namespace {

using testing::InMemoryRun;
using testing::Operation;

// Which screen operations a run went through from the end message on.
std::vector<Operation> FromTheEnd(const std::vector<Operation>& ops) {
  std::vector<Operation> tail;
  bool ended = false;
  for (const Operation op : ops) {
    ended = ended || op == Operation::EndMessage;
    if (ended) tail.push_back(op);
  }
  return tail;
}

TEST(NaturalEnd, AKeyEndsTheWaitThroughTheRestorationAndFOneThroughTheTrap) {
  struct Case {
    const char* name;
    std::function<void(InMemoryRun<>&)> inTheWait;  // right after "THE END"
    std::function<void(InMemoryRun<>&)> beforeTheEnd;  // at drawing 1
    bool restored;
    std::string_view key;  // what the wait read
  };
  const Case cases[] = {
      {"a letter in the wait", [](InMemoryRun<>& r) { r.machine.keyboard.KeyDown(30, 'a'); }, nullptr, true, "a"},
      {"a break request in the wait", [](InMemoryRun<>& r) { r.machine.keyboard.BreakRequest(); }, nullptr, true,
       "\x03"},
      {"F1 in the wait", [](InMemoryRun<>& r) { r.PressF1(); }, nullptr, false, ""},
      {"a key typed during the run", nullptr, [](InMemoryRun<>& r) { r.machine.keyboard.KeyDown(30, 'q'); }, true,
       "q"},
  };
  const auto seed = testing::FirstSeed([](const testing::Cycle& c) { return c.EndsAt() && *c.EndsAt() < 1'000'000; });
  ASSERT_TRUE(seed.has_value());
  for (const sim::Game& game : {*seed, testing::NumbersOfDrawing(3)}) {
    const std::uint64_t end = *testing::SearchOf(game).EndsAt();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(game.seed));
      InMemoryRun<> run(3, sim::RandomGenerator(), testing::Polls::kDirect, game);
      std::vector<Operation> ops;
      std::string endScreen;
      run.view.before = [&](Operation op) {
        if (op == Operation::DrawResult && run.view.drawing == 1 && c.beforeTheEnd) c.beforeTheEnd(run);
        if (run.view.drawing > end) throw testing::StopRun{};  // the end was missed
      };
      run.view.after = [&](Operation op) {
        ops.push_back(op);
        if (op != Operation::EndMessage) return;
        endScreen = ScreenText(run.Screen());
        if (c.inTheWait) c.inTheWait(run);
      };
      const auto exit = run.Run();
      ASSERT_TRUE(exit.has_value());
      EXPECT_EQ(exit->status, 0);
      EXPECT_EQ(run.view.drawing, end);
      EXPECT_EQ(run.State().HitCount, 6);
      EXPECT_EQ(run.State().HitTally[3], 1);
      EXPECT_NE(endScreen.find("THE END"), std::string::npos) << endScreen;
      // Drawing K is counted and shown, in the winning row too.
      EXPECT_NE(endScreen.find(std::to_string(end % 1000)), std::string::npos) << endScreen;
      const std::vector<Operation> expected =
          c.restored ? std::vector{Operation::EndMessage, Operation::Restore} : std::vector{Operation::EndMessage};
      EXPECT_EQ(FromTheEnd(ops), expected);
      EXPECT_EQ(run.State().PressedKey.view(), c.key);
      // The restoration leaves an 80-column brown screen; the program's end alone does not.
      EXPECT_EQ(run.Screen().At({0, 0}).attribute == 0x66, c.restored);
    }
  }
}

}  // namespace
}  // namespace talmorven::app
