// The display at every exit-key poll of whole runs, against digests recorded
// from an earlier version of the program and kept unchanged. It guards
// what a user can see at each step boundary: cells, colours, cursor, mode
// and border, and how many polls each state lasts.
//
// Set TALMORVEN_RECORD_TRACES to a folder to write the traces there instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/forwarding_view.h"
#include "app/simulator.h"
#include "platform/machine.h"
#include "support/fakes.h"
#include "support/poll_trace.h"

namespace talmorven::testing {
namespace {

// Forwards to the screen; before drawing `stopAt` is shown the run stops, and
// before drawing `pressAt` is shown F1 goes down.
class Watch final : public app::ForwardingView {
 public:
  void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
    ++drawing;
    if (beforeEach) beforeEach(drawing);
    if (drawing == stopAt) throw StopRun{};
    if (drawing == pressAt) keyboard->KeyDown(platform::keys::kF1, 0);
    ForwardingView::ShowDrawResult(count, d, t);
  }

  platform::Keyboard* keyboard = nullptr;
  std::uint64_t stopAt = 0, pressAt = 0, drawing = 0;
  std::function<void(std::uint64_t)> beforeEach;
};

// The numbers of a run whose drawing `drawing` hits all six.
ScriptedGenerator SixHitsAt(int drawing) {
  std::vector<int> script{41, 9, 27, 10, 22, 16};  // the pick
  for (int n = 1; n < drawing; ++n) script.insert(script.end(), {1, 2, 3, 4, 5, 6});
  script.insert(script.end(), {22, 27, 9, 41, 16, 10});
  return ScriptedGenerator(script);
}

// Runs the whole program over an in-memory machine launched in `launchMode`,
// digesting the display at every poll and once more after the end.
template <class Generator>
Trace TraceOf(Generator generator, std::uint8_t launchMode, std::uint64_t stopAt, std::uint64_t pressAt,
              bool typeAhead) {
  platform::Machine machine;
  machine.video.SetMode(launchMode);
  Trace trace;
  WatchingTrap tracer;
  Watch view;
  app::Simulator<Generator> simulator(machine, {.view = &view, .polls = &tracer}, std::move(generator));
  view.inner = &simulator.Screen();
  view.keyboard = &machine.keyboard;
  view.stopAt = stopAt;
  view.pressAt = pressAt;
  tracer.inner = &simulator.Trap();
  tracer.atPoll = [&] {
    simulator.Flush();  // the screen as a frame would show it
    Observe(trace, Digest(machine.video.Capture()));
  };
  if (typeAhead) machine.keyboard.KeyDown(30, 'a');  // waits for the final wait
  try {
    simulator.Run();
  } catch (const StopRun&) {
  }
  Observe(trace, Digest(machine.video.Capture()));
  return trace;
}

struct TraceCase {
  const char* name;
  Trace (*run)();
};

const TraceCase kCases[] = {
    // The first 3,000 drawings of the real run: the first win is drawing 16,
    // the first four-hit drawing 2,693.
    {"real_run_3000", [] { return TraceOf(sim::RandomGenerator(), 3, 3001, 0, false); }},
    // A scripted six-hit drawing: the end message, the final wait ended by a
    // key typed ahead, the restored 80-column screen and the program's end.
    {"six_hits_at_5", [] { return TraceOf(SixHitsAt(5), 3, 0, 0, true); }},
    // F1 in the middle of a drawing's screen update, launched in 40 columns
    // and in 80: the end keeps the screen, or switches back and clears it.
    {"exit_key_at_20_mode_1", [] { return TraceOf(sim::RandomGenerator(), 1, 0, 20, false); }},
    {"exit_key_at_20_mode_3", [] { return TraceOf(sim::RandomGenerator(), 3, 0, 20, false); }},
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where two traces first part, as the poll number and the two runs there.
std::string FirstDifference(const Trace& expected, const Trace& actual) {
  std::uint64_t poll = 1;
  for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    if (i >= expected.size() || i >= actual.size() || !(expected[i] == actual[i])) {
      std::ostringstream out;
      out << "from poll " << poll << " (run " << i << "): expected "
          << (i < expected.size() ? Format({expected[i]}) : "nothing\n") << "but got "
          << (i < actual.size() ? Format({actual[i]}) : "nothing\n");
      return out.str();
    }
    poll += expected[i].polls;
  }
  return "none";
}

class ScreenTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ScreenTrace, MatchesTheRecordedDigestAtEveryPoll) {
  const TraceCase& c = GetParam();
  const Trace actual = c.run();
  if (const char* folder = std::getenv("TALMORVEN_RECORD_TRACES")) {
    std::ofstream(std::string(folder) + "/" + c.name + ".trace") << Format(actual);
    GTEST_SKIP() << "recorded";
  }
  const Trace expected = Parse(ReadFile(std::string(TALMORVEN_TRACE_DIR) + "/" + c.name + ".trace"));
  ASSERT_FALSE(expected.empty()) << "no recorded trace for " << c.name;
  EXPECT_TRUE(actual == expected) << c.name << " parts " << FirstDifference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenTrace, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

Trace Recorded(const char* name) { return Parse(ReadFile(std::string(TALMORVEN_TRACE_DIR) + "/" + name + ".trace")); }

// Frames asked for at irregular drawings while writes are put off and
// earlier ones skipped: each shows a state the program passes through at a
// poll, and they come in the order of the run.
TEST(ScreenFrames, ShowOnlyStatesOfPollsInTheOrderOfTheRun) {
  const Trace trace = Recorded("real_run_3000");
  ASSERT_FALSE(trace.empty());
  platform::Machine machine;
  Watch view;
  app::Simulator<> simulator(machine, {.view = &view});
  view.inner = &simulator.Screen();
  view.keyboard = &machine.keyboard;
  view.stopAt = 3001;
  std::vector<std::uint32_t> frames;
  view.beforeEach = [&](std::uint64_t drawing) {
    platform::Frame frame;
    if (machine.video.TakeFrame(frame)) frames.push_back(Digest(frame));
    if (drawing % 7 == 0 || drawing % 11 == 3) machine.video.RequestFrame();
  };
  try {
    simulator.Run();
  } catch (const StopRun&) {
  }
  ASSERT_GT(frames.size(), 600u);
  std::size_t at = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    while (at < trace.size() && trace[at].digest != frames[f]) ++at;
    ASSERT_LT(at, trace.size()) << "frame " << f << " is no state of a poll, or out of order";
  }
}

// F1 acted on at any poll, with writes put off and earlier ones skipped,
// leaves the screen exactly as a run carried out poll by poll leaves it.
// Launched in 40 columns, so that the end keeps the simulator's screen.
TEST(ScreenFrames, TheExitKeyAtAnyPollLeavesTheScreenOfThatPoll) {
  for (std::uint64_t poll = 1500; poll < 2600; ++poll) {  // drawings 13 to 23; 16 is a win
    std::uint32_t ends[2];
    for (const bool everyPoll : {false, true}) {
      platform::Machine machine;
      machine.video.SetMode(1);
      WatchingTrap presser;
      app::Simulator<> simulator(machine, {.polls = &presser});
      presser.inner = &simulator.Trap();
      presser.atPoll = [&, polls = std::uint64_t{0}]() mutable {
        if (everyPoll) simulator.Flush();
        if (++polls == poll) machine.keyboard.KeyDown(platform::keys::kF1, 0);
      };
      ASSERT_EQ(simulator.Run().status, 0);
      ends[everyPoll] = Digest(machine.video.Capture());
    }
    ASSERT_EQ(ends[0], ends[1]) << "F1 at poll " << poll;
  }
}

}  // namespace
}  // namespace talmorven::testing
