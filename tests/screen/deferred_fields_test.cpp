// The deferred fields and the frames a run hands the console: the rule that
// lets a field keep only its latest value, the screen F1 leaves at any poll,
// and frames asked for at any moment, each of which must show a state the
// program passes through at a poll (tests/app/traces).
#include "screen/deferred_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/machine.h"
#include "screen/screen_support.h"
#include "screen/simulation_screen.h"
#include "screen/simulation_tables.h"
#include "screen/step_runner.h"
#include "support/fakes.h"
#include "support/in_memory_run.h"
#include "support/poll_trace.h"

namespace talmorven::screen {
namespace {

using platform::Frame;
using talmorven::testing::Digest;
using talmorven::testing::InMemoryRun;
using talmorven::testing::Operation;
using talmorven::testing::Polls;
using talmorven::testing::Trace;
using test::Text;

const sim::Combination kSelected{9, 10, 16, 22, 27, 41};

// The values a field takes over any run, in increasing order, where they
// change the text's width; both ends included.
struct FieldRange {
  const char* name;
  DeferredField field;
  sim::Single least, most;
  bool fills;  // every value fills the picture exactly
};

std::vector<sim::Single> Samples(sim::Single least, sim::Single most) {
  std::vector<sim::Single> values{least};
  for (double edge = 1; edge <= most; edge *= 10) {
    for (const double v : {edge - 1, edge, edge + 1})
      if (v > least && v < most) values.push_back(static_cast<sim::Single>(v));
  }
  values.push_back(most);
  return values;
}

// The rule the deferred fields rest on, for the values the driver gives them:
// the count and the tallies never decrease, a drawing's numbers lie in 1 to
// 49, a winning drawing has 3 to 6 hits, and only the run's last drawing can
// hit six. Each text is at least its field's width (exactly it where the
// next field's place depends on it), widens only as the value grows, and
// never reaches the row's last column, where it would wrap.
TEST(DeferredFields, EveryValueAFieldTakesKeepsItInPlaceAndNeverShrinks) {
  const auto& draw = tables::kDrawResultDeferred.fields;
  const auto& win = tables::kWinningDrawDeferred.fields;
  ASSERT_EQ(draw.size(), 11u);
  ASSERT_EQ(win.size(), 7u);
  const sim::Single kLimit = 16777216;  // where single-precision counting stops
  std::vector<FieldRange> ranges{{"count", draw[0], 1, kLimit, true}};
  for (int i = 1; i <= 6; ++i) ranges.push_back({"drawn", draw[i], 1, 49, true});
  for (int i = 7; i <= 9; ++i) ranges.push_back({"tally", draw[i], 0, kLimit, false});
  ranges.push_back({"six-hit tally", draw[10], 0, 1, false});
  ranges.push_back({"hit count", win[0], 3, 6, true});
  for (int i = 1; i <= 6; ++i) ranges.push_back({"sorted", win[i], 1, 49, true});
  for (const FieldRange& r : ranges) {
    SCOPED_TRACE(r.name);
    std::size_t last = 0;
    for (const sim::Single value : Samples(r.least, r.most)) {
      const std::size_t width = r.field.pictured ? FormatPicture(value, r.field.picture).Length()
                                                 : FormatPlain(value).Length();
      EXPECT_GE(width, last) << value << " prints narrower than a smaller value";
      last = width;
      if (r.fills || r.field.ending == Ending::StayOnLine) {
        EXPECT_EQ(width, r.field.width) << value;
      } else {
        EXPECT_GE(width, r.field.width) << value;
      }
      EXPECT_LT(r.field.place.column + width - 1, 40u) << value << " reaches the last column";
    }
  }
}

// The places and colours read from the tables, as the screen shows them.
TEST(DeferredFields, FieldsStandWhereTheTablesPutThemInTheirColours) {
  const auto& draw = tables::kDrawResultDeferred.fields;
  const auto& win = tables::kWinningDrawDeferred.fields;
  const int drawnColumns[] = {14, 18, 22, 26, 30, 34};
  EXPECT_EQ(draw[0].place.row * 100 + draw[0].place.column, 1101);
  EXPECT_EQ(draw[0].foreground, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(draw[1 + i].place.row * 100 + draw[1 + i].place.column, 1100 + drawnColumns[i]);
    EXPECT_EQ(draw[1 + i].foreground, 15);
    EXPECT_EQ(win[1 + i].place.row * 100 + win[1 + i].place.column, 2100 + drawnColumns[i]);
    EXPECT_EQ(win[1 + i].foreground, 15);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(draw[7 + i].place.row * 100 + draw[7 + i].place.column, 1702 + 10 * i);
    EXPECT_EQ(draw[7 + i].foreground, 0);
  }
  EXPECT_EQ(win[0].place.row * 100 + win[0].place.column, 2106);
  EXPECT_EQ(win[0].foreground, 0);  // the black ShowDrawResult leaves in force
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Trace Recorded(const char* name) {
  return talmorven::testing::Parse(ReadFile(std::string(TALMORVEN_TRACE_DIR) + "/" + name + ".trace"));
}

// Whether the frames are states of the trace's polls, in the order of the run.
::testing::AssertionResult StatesOfPolls(const Trace& trace, const std::vector<std::uint32_t>& frames) {
  std::size_t at = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    while (at < trace.size() && trace[at].digest != frames[f]) ++at;
    if (at == trace.size()) {
      return ::testing::AssertionFailure() << "frame " << f << " is no state of a poll, or out of order";
    }
  }
  return ::testing::AssertionSuccess();
}

// Takes the frame the program published, if any, into `frames`.
void TakeFrame(platform::VideoAdapter& video, std::vector<std::uint32_t>& frames) {
  Frame frame;
  if (video.TakeFrame(frame)) frames.push_back(Digest(frame));
}

// Frames asked for at irregular drawings while a field keeps only its latest
// value: each shows a state the program passes through at a poll, and they
// come in the order of the run.
TEST(DeferredFields, ShowOnlyStatesOfPollsInTheOrderOfTheRun) {
  const Trace trace = Recorded("real_run_3000");
  ASSERT_FALSE(trace.empty());
  InMemoryRun<> run;
  std::vector<std::uint32_t> frames;
  run.view.before = [&](Operation op) {
    if (op != Operation::DrawResult) return;
    if (run.view.drawing == 3001) throw talmorven::testing::StopRun{};
    TakeFrame(run.machine.video, frames);
    if (run.view.drawing % 7 == 0 || run.view.drawing % 11 == 3) run.machine.video.RequestFrame();
  };
  run.Run();
  ASSERT_GT(frames.size(), 600u);
  EXPECT_TRUE(StatesOfPolls(trace, frames));
}

// A frame asked for before each of the two operations of every drawing is
// taken at its end, and is the state of a poll.
TEST(DeferredFields, AskedForBeforeEitherOperationOfADrawingShowTheStateOfAPoll) {
  const Trace trace = Recorded("real_run_3000");
  InMemoryRun<> run;
  std::vector<std::uint32_t> frames;
  std::uint64_t asked = 0;
  run.view.before = [&](Operation op) {
    if (op == Operation::DrawResult && run.view.drawing == 3001) throw talmorven::testing::StopRun{};
    if (op != Operation::DrawResult && op != Operation::WinningDraw) return;
    run.machine.video.RequestFrame();
    ++asked;
  };
  run.view.after = [&](Operation op) {
    if (op == Operation::DrawResult || op == Operation::WinningDraw) TakeFrame(run.machine.video, frames);
  };
  run.Run();
  ASSERT_GT(run.view.wins, 50u);
  EXPECT_EQ(frames.size(), asked);  // each taken at the end of the operation it was asked for before
  EXPECT_TRUE(StatesOfPolls(trace, frames));
}

// A frame asked for at every poll of a whole run, start-up and the end
// included (a drawing hits six, a key typed ahead ends the final wait): each
// one taken is the state of a poll.
TEST(DeferredFields, AskedForAtEveryPollFromStartUpToTheEndShowTheStateOfAPoll) {
  const Trace trace = Recorded("six_hits_at_5");
  ASSERT_FALSE(trace.empty());
  InMemoryRun<talmorven::testing::ScriptedGenerator> run(3, talmorven::testing::SixHitsAtDrawing(5), Polls::kWatched);
  std::vector<std::uint32_t> frames;
  run.polls.atPoll = [&] {
    TakeFrame(run.machine.video, frames);
    run.machine.video.RequestFrame();
  };
  run.machine.keyboard.KeyDown(30, 'a');
  ASSERT_TRUE(run.Run().has_value());
  TakeFrame(run.machine.video, frames);
  ASSERT_GT(frames.size(), 40u);
  EXPECT_TRUE(StatesOfPolls(trace, frames));
}

// F1 acted on at any poll, with a field keeping only its latest value,
// leaves the screen exactly as a run rendered at every poll leaves it.
// Launched in 40 columns, so that the end keeps the simulator's screen.
TEST(DeferredFields, TheExitKeyAtAnyPollLeavesTheScreenOfThatPoll) {
  for (std::uint64_t poll = 1500; poll < 2600; ++poll) {  // drawings 13 to 23; 16 is a win
    std::uint32_t ends[2];
    for (const bool everyPoll : {false, true}) {
      InMemoryRun<> run(1, sim::RandomGenerator(), Polls::kWatched);
      run.polls.atPoll = [&, polls = std::uint64_t{0}]() mutable {
        if (everyPoll) run.simulator.WritePending();
        if (++polls == poll) run.PressF1();
      };
      const auto exit = run.Run();
      ASSERT_TRUE(exit.has_value());
      ASSERT_EQ(exit->status, 0);
      ends[everyPoll] = Digest(run.machine.video.Capture());
    }
    ASSERT_EQ(ends[0], ends[1]) << "F1 at poll " << poll;
  }
}

// Ends the run at the poll a test chose.
struct StopAtPoll final : sim::ExitHandler {
  [[noreturn]] void ExitKeyHandler() override { throw talmorven::testing::StopRun{}; }
};

// A field an operation writes, with its text before and after the operation.
struct Field {
  int row, column;
  std::string before, after;
};

std::string Right(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// The six fields of a combination on a row.
std::vector<Field> CombinationFields(int row, std::array<int, 6> before, std::array<int, 6> after) {
  std::vector<Field> fields;
  for (int i = 0; i < 6; ++i) fields.push_back({row, 14 + 4 * i, Right(before[i], 4), Right(after[i], 4)});
  return fields;
}

sim::Combination Numbers(std::array<int, 6> n) {
  return {sim::Single(n[0]), sim::Single(n[1]), sim::Single(n[2]), sim::Single(n[3]), sim::Single(n[4]),
          sim::Single(n[5])};
}

// F1 acted on at any boundary of an operation: every field is either wholly
// old or wholly new, the new ones are a prefix in the order of the steps, and
// there is a boundary between every two fields and after the last.
TEST(DeferredFields, ExitKeyAtAnyBoundaryLeavesOnlyWholeSteps) {
  const std::array<int, 6> oldDrawn{1, 2, 3, 4, 5, 6}, newDrawn{41, 32, 24, 12, 22, 19};
  const std::array<int, 6> oldWin{1, 2, 3, 4, 5, 6}, newWin{11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    std::function<void(SimulationScreen&)> before, operation;
    std::vector<Field> fields;
  };
  std::vector<Field> startFields{{2, 11, std::string(19, ' '), "TALMORVEN ZORINDALE"},
                                 {4, 1, std::string(19, ' '), "  Original list ..."}};
  for (const Field& f : CombinationFields(6, {0, 0, 0, 0, 0, 0}, {9, 10, 16, 22, 27, 41}))
    startFields.push_back({f.row, f.column, "    ", f.after});
  startFields.push_back({9, 6, std::string(27, ' '), "Count         Selected List"});
  startFields.push_back({15, 3, std::string(36, ' '), "3 HITS .. 4 HITS .. 5 HITS .. 6 HITS"});
  startFields.push_back({19, 3, std::string(36, ' '), "# Hits     Last winning combination:"});
  startFields.push_back({24, 12, std::string(18, ' '), "PRESS  F1  TO EXIT"});

  std::vector<Field> drawFields{{11, 1, Right(1, 10), "    12,345"}};
  for (const Field& f : CombinationFields(11, oldDrawn, newDrawn)) drawFields.push_back(f);
  for (int i = 0; i < 4; ++i) drawFields.push_back({17, 2 + 10 * i, Right(0, 6), Right(7 + i, 6)});

  std::vector<Field> winFields{{21, 6, " 3 ", " 5 "}};
  for (const Field& f : CombinationFields(21, oldWin, newWin)) winFields.push_back(f);

  const auto prepare = [](SimulationScreen& s) { s.PrepareScreen(); };
  const auto start = [=](SimulationScreen& s) {
    prepare(s);
    s.ShowStartScreen(kSelected);
  };
  const auto oldDraw = [=](SimulationScreen& s) {
    start(s);
    s.ShowDrawResult(1, Numbers(oldDrawn), {0, 0, 0, 0});
  };
  const Case kCases[] = {
      {"ShowStartScreen", prepare, [](SimulationScreen& s) { s.ShowStartScreen(kSelected); }, startFields},
      {"ShowDrawResult", oldDraw, [=](SimulationScreen& s) { s.ShowDrawResult(12345, Numbers(newDrawn), {7, 8, 9, 10}); },
       drawFields},
      {"ShowWinningDraw",
       [=](SimulationScreen& s) {
         oldDraw(s);
         s.ShowWinningDraw(3, Numbers(oldWin));
       },
       [=](SimulationScreen& s) { s.ShowWinningDraw(5, Numbers(newWin)); }, winFields},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::set<std::size_t> doneCounts;
    for (std::uint64_t k = 1;; ++k) {
      platform::Machine machine;
      TextScreen text(machine.video, machine.process);
      Printer printer(text);
      talmorven::testing::CountingTrap trap;
      StopAtPoll stop;
      trap.ArmExitKey(stop);
      SimulationScreen screen(text, printer, trap);
      c.before(screen);
      trap.endAtPoll = trap.polls + k;
      bool stopped = false;
      try {
        c.operation(screen);
      } catch (const talmorven::testing::StopRun&) {
        stopped = true;
      }
      text.WritePending();  // what a frame would show
      const Frame frame = machine.video.Capture();
      std::size_t done = 0;
      for (std::size_t i = 0; i < c.fields.size(); ++i) {
        const Field& f = c.fields[i];
        const std::string now = Text(frame, f.row, f.column, static_cast<int>(f.after.size()));
        if (now == f.after && done == i) {
          ++done;
        } else {
          ASSERT_EQ(now, f.before) << "poll " << k << ": field " << i << " is neither whole nor untouched, or out of order";
        }
      }
      doneCounts.insert(done);
      if (!stopped) {
        EXPECT_EQ(done, c.fields.size());
        break;
      }
    }
    for (std::size_t n = 0; n <= c.fields.size(); ++n) EXPECT_TRUE(doneCounts.count(n)) << n << " fields done never seen";
  }
}

// A screen over its own machine, whose trap ends the run at a chosen poll,
// and a step runner beside it that writes a table step by step.
struct PollRig {
  PollRig() { trap.ArmExitKey(stop); }
  // Runs `operation`, ended at its `k`-th poll; whether it was ended.
  bool EndAt(std::uint64_t k, const std::function<void()>& operation) {
    trap.endAtPoll = trap.polls + k;
    try {
      operation();
    } catch (const talmorven::testing::StopRun&) {
      return true;
    }
    trap.endAtPoll = 0;
    return false;
  }
  // What a frame would show now, and the colours in force.
  std::tuple<Frame, int, int, int> Seen() {
    text.WritePending();
    return {machine.video.Capture(), text.Colours().foreground, text.Colours().background, text.Colours().border};
  }

  platform::Machine machine;
  TextScreen text{machine.video, machine.process};
  Printer printer{text};
  talmorven::testing::CountingTrap trap;
  StopAtPoll stop;
  SimulationScreen screen{text, printer, trap};
  StepRunner runner{text, printer, trap};
};

// A deferred operation ended at any poll leaves exactly what writing its table
// step by step leaves there: every cell, the cursor and the colours in force.
// After the start screen, after a winning drawing (other colours in force at
// the start, and a 3-hit tally whose "%" text runs into the next field).
TEST(DeferredFields, AnyPollLeavesWhatWritingTheTableStepByStepLeaves) {
  const sim::Combination old{1, 2, 3, 4, 5, 6};
  const auto start = [](SimulationScreen& s) {
    s.PrepareScreen();
    s.ShowStartScreen(kSelected);
  };
  const auto afterDraw = [=](SimulationScreen& s) {
    start(s);
    s.ShowDrawResult(1, old, {9'999'999, 9'999, 0, 0});
  };
  const auto afterWin = [=](SimulationScreen& s) {
    afterDraw(s);
    s.ShowWinningDraw(3, old);
  };
  struct Case {
    const char* name;
    std::function<void(SimulationScreen&)> before;
    bool winning;
    std::array<sim::Single, 11> arguments;  // a draw result's; a winning drawing's are the first seven
  };
  const Case kCases[] = {
      {"a draw result after the start screen", start, false, {12345, 41, 32, 24, 12, 22, 19, 7, 8, 9, 10}},
      {"a draw result after a winning drawing", afterWin, false, {2, 41, 32, 24, 12, 22, 19, 1e7, 9999, 1, 0}},
      {"a winning drawing after a draw result", afterDraw, true, {5, 12, 19, 22, 24, 32, 41}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto& a = c.arguments;
    for (std::uint64_t k = 1;; ++k) {
      PollRig deferred, reference;
      c.before(deferred.screen);
      if (k % 2 == 0) deferred.text.WritePending();  // the fields before rendered already, or not yet
      c.before(reference.screen);
      reference.text.WritePending();
      const bool ended = deferred.EndAt(k, [&] {
        if (c.winning) return deferred.screen.ShowWinningDraw(a[0], {a[1], a[2], a[3], a[4], a[5], a[6]});
        deferred.screen.ShowDrawResult(a[0], {a[1], a[2], a[3], a[4], a[5], a[6]}, {a[7], a[8], a[9], a[10]});
      });
      EXPECT_EQ(reference.EndAt(k,
                                [&] {
                                  if (c.winning) return reference.runner.RunNow(tables::kWinningDrawActions,
                                                                                {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
                                  reference.runner.RunNow(tables::kDrawResultActions, a);
                                }),
                ended);
      ASSERT_TRUE(deferred.Seen() == reference.Seen()) << "poll " << k;
      if (!ended) break;
    }
  }
}

}  // namespace
}  // namespace talmorven::screen
