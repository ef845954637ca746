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
#include <optional>
#include <sstream>
#include <string>

#include "app/drawings_run.h"
#include "support/in_memory_run.h"
#include "support/poll_trace.h"

namespace talmorven::testing {
namespace {

// Handed the screen at each poll (numbered from 1) and once more after the end.
using Look = std::function<void(std::uint64_t poll, const platform::Frame&)>;

// Runs the whole program over an in-memory machine launched in `launchMode`,
// digesting the display at every poll and once more after the end. Before
// drawing `stopAt` is shown the run stops; before drawing `pressAt` is shown
// F1 goes down.
template <class Generator>
Trace TraceOf(Generator generator, std::uint8_t launchMode, std::uint64_t stopAt, std::uint64_t pressAt,
              bool typeAhead, const Look& look) {
  InMemoryRun<Generator> run(launchMode, std::move(generator), Polls::kWatched);
  Trace trace;
  run.view.before = [&](Operation op) {
    if (op != Operation::DrawResult) return;
    if (run.view.drawing == stopAt) throw StopRun{};
    if (run.view.drawing == pressAt) run.PressF1();
  };
  std::uint64_t poll = 0;
  const auto observe = [&](const platform::Frame& frame) {
    Observe(trace, Digest(frame));
    if (look) look(++poll, frame);
  };
  run.polls.atPoll = [&] { observe(run.Screen()); };  // the screen as a frame would show it
  if (typeAhead) run.machine.keyboard.KeyDown(30, 'a');  // waits for the final wait
  run.Run();
  observe(run.machine.video.Capture());
  return trace;
}

struct TraceCase {
  const char* name;
  Trace (*run)(const Look&);
};

const TraceCase kCases[] = {
    // The first 3,000 drawings of the real run: the first win is drawing 16,
    // the first four-hit drawing 2,693.
    {"real_run_3000", [](const Look& look) { return TraceOf(sim::RandomGenerator(), 3, 3001, 0, false, look); }},
    // A scripted six-hit drawing: the end message, the final wait ended by a
    // key typed ahead, the restored 80-column screen and the program's end.
    {"six_hits_at_5", [](const Look& look) { return TraceOf(SixHitsAtDrawing(5), 3, 0, 0, true, look); }},
    // F1 in the middle of a drawing's screen update, launched in 40 columns
    // and in 80: the end keeps the screen, or switches back and clears it.
    {"exit_key_at_20_mode_1", [](const Look& look) { return TraceOf(sim::RandomGenerator(), 1, 0, 20, false, look); }},
    {"exit_key_at_20_mode_3", [](const Look& look) { return TraceOf(sim::RandomGenerator(), 3, 0, 20, false, look); }},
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

// The first poll (from 1) at which two traces show different states; 0 if none.
std::uint64_t FirstDifferingPoll(const Trace& a, const Trace& b) {
  std::size_t i = 0, j = 0;
  std::uint64_t inA = 0, inB = 0, poll = 1;  // polls used of the runs a[i] and b[j]
  while (i < a.size() && j < b.size()) {
    if (a[i].digest != b[j].digest) return poll;
    const std::uint64_t step = std::min(a[i].polls - inA, b[j].polls - inB);
    poll += step;
    inA += step;
    inB += step;
    if (inA == a[i].polls) ++i, inA = 0;
    if (inB == b[j].polls) ++j, inB = 0;
  }
  return i < a.size() || j < b.size() ? poll : 0;
}

// The digest a trace records at a poll, if it is that long.
std::optional<std::uint32_t> DigestAt(const Trace& trace, std::uint64_t poll) {
  for (const TraceRun& run : trace) {
    if (poll <= run.polls) return run.digest;
    poll -= run.polls;
  }
  return std::nullopt;
}

// A frame as text, with the cursor's place below it.
std::string Shown(const platform::Frame& frame) {
  return app::ScreenText(frame) + "(cursor at row " + std::to_string(frame.cursor.row + 1) + ", column " +
         std::to_string(frame.cursor.column + 1) + ")\n";
}

// The screen text at the first poll where the run parts from the recording:
// as found, and as expected where this run shows the expected state at some
// poll (a digest alone cannot be shown).
std::string ScreensWhereTheyPart(const TraceCase& c, const Trace& expected, const Trace& actual) {
  const std::uint64_t poll = FirstDifferingPoll(expected, actual);
  const std::optional<std::uint32_t> wanted = DigestAt(expected, poll);
  std::string found = "nothing: the run ended before\n", shown;
  std::uint64_t shownAt = 0;
  c.run([&](std::uint64_t at, const platform::Frame& frame) {
    if (at == poll) found = Shown(frame);
    if (wanted && shownAt == 0 && Digest(frame) == *wanted) shownAt = at, shown = Shown(frame);
  });
  std::ostringstream out;
  out << "\nfound at poll " << poll << ":\n" << found << "expected at poll " << poll << ": ";
  if (!wanted) {
    out << "nothing: the recorded run ended before\n";
  } else if (shownAt == 0) {
    out << "a state this run never shows\n";
  } else {
    out << "the state this run shows at poll " << shownAt << ":\n" << shown;
  }
  return out.str();
}

class ScreenTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ScreenTrace, MatchesTheRecordedDigestAtEveryPoll) {
  const TraceCase& c = GetParam();
  const Trace actual = c.run(nullptr);
  if (const char* folder = std::getenv("TALMORVEN_RECORD_TRACES")) {
    std::ofstream(std::string(folder) + "/" + c.name + ".trace") << Format(actual);
    GTEST_SKIP() << "recorded";
  }
  const Trace expected = Parse(ReadFile(std::string(TALMORVEN_TRACE_DIR) + "/" + c.name + ".trace"));
  ASSERT_FALSE(expected.empty()) << "no recorded trace for " << c.name;
  if (actual == expected) return;
  ADD_FAILURE() << c.name << " parts " << FirstDifference(expected, actual) << ScreensWhereTheyPart(c, expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenTrace, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace talmorven::testing
