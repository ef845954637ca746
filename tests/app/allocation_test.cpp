// Nothing is allocated once the run has started: every global allocation is
// counted while the whole program runs thousands of drawings.
#include <gtest/gtest.h>

#include "app/counting_new.h"
#include "support/in_memory_run.h"
#include "support/run_to_drawing.h"

namespace talmorven {
namespace {

using testing::InMemoryRun;
using testing::StopRun;

TEST(Allocation, NoneDuringTheDrawingsWithTheWholeScreenLive) {
  InMemoryRun<> run;
  long atStart = -1;
  long atEnd = -1;
  run.view.before = [&](testing::Operation op) {
    if (op == testing::Operation::Prepare) atStart = testing::AllocationsSoFar();
    if (op != testing::Operation::DrawResult) return;
    const sim::Single count = run.view.lastCount;
    if (count == 20000) {
      atEnd = testing::AllocationsSoFar();
      throw StopRun{};
    }
    if (count == 5000) run.machine.keyboard.KeyDown(30, 'a');  // keys, too, are queued without allocating
    if (count == 6000) run.machine.keyboard.BreakRequest();
  };
  run.Run();
  ASSERT_GE(atStart, 0);
  EXPECT_EQ(atEnd - atStart, 0);
}

TEST(Allocation, NoneInTheFinalWaitOrTheEnd) {
  InMemoryRun<testing::ScriptedGenerator> run(3, testing::SixHitsAtDrawing(2));
  long atEndMessage = -1;
  run.view.after = [&](testing::Operation op) {
    if (op == testing::Operation::EndMessage) atEndMessage = testing::AllocationsSoFar();
  };
  run.machine.keyboard.KeyDown(30, 'q');
  const auto exit = run.Run();
  const long atExit = testing::AllocationsSoFar();  // the exit's exception object does not come from operator new
  ASSERT_TRUE(exit.has_value());
  ASSERT_GE(atEndMessage, 0);
  EXPECT_EQ(atExit - atEndMessage, 0);
}

TEST(Allocation, NoneWhileTheDrawingsOfARunWithoutATerminalAreCounted) {
  // Notes the allocations so far at every progress report.
  class Recorder final : public testing::ProgressReport {
   public:
    void Report(std::uint64_t) override { seen[reports++] = testing::AllocationsSoFar(); }
    std::array<long, 8> seen{};
    std::size_t reports = 0;
  };
  Recorder recorder;
  platform::Machine machine;
  ASSERT_FALSE(testing::RunToDrawing(machine, 5 * sim::kReportEvery, &recorder).has_value());
  ASSERT_EQ(recorder.reports, 5u);
  for (std::size_t i = 1; i < recorder.reports; ++i) EXPECT_EQ(recorder.seen[i] - recorder.seen[0], 0) << i;
}

}  // namespace
}  // namespace talmorven
