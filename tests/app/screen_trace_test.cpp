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

#include "support/in_memory_run.h"
#include "support/poll_trace.h"

namespace talmorven::testing {
namespace {

// Runs the whole program over an in-memory machine launched in `launchMode`,
// digesting the display at every poll and once more after the end. Before
// drawing `stopAt` is shown the run stops; before drawing `pressAt` is shown
// F1 goes down.
template <class Generator>
Trace TraceOf(Generator generator, std::uint8_t launchMode, std::uint64_t stopAt, std::uint64_t pressAt,
              bool typeAhead) {
  InMemoryRun<Generator> run(launchMode, std::move(generator), Polls::kWatched);
  Trace trace;
  run.view.before = [&](Operation op) {
    if (op != Operation::DrawResult) return;
    if (run.view.drawing == stopAt) throw StopRun{};
    if (run.view.drawing == pressAt) run.PressF1();
  };
  run.polls.atPoll = [&] { Observe(trace, Digest(run.Screen())); };  // the screen as a frame would show it
  if (typeAhead) run.machine.keyboard.KeyDown(30, 'a');  // waits for the final wait
  run.Run();
  Observe(trace, Digest(run.machine.video.Capture()));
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
    {"six_hits_at_5", [] { return TraceOf(SixHitsAtDrawing(5), 3, 0, 0, true); }},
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

}  // namespace
}  // namespace talmorven::testing
