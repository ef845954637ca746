// What the --drawings run is held against and how it writes a screen out: the
// whole run stopped at a drawing (support/run_to_drawing.h), where it stops,
// what it reports on the way and the screen it leaves, against the golden
// screens the real program's --drawings is also checked with; and ScreenText.
#include "app/drawings_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/in_memory_run.h"
#include "support/run_to_drawing.h"

namespace talmorven::app {
namespace {

using testing::ProgressReport;
using testing::RunToDrawing;

// The golden screen of a drawing, as kept in the tests.
std::string Golden(std::uint64_t drawing) {
  const std::string path = std::string(TALMORVEN_GOLDEN_DIR) + "/drawing-" + std::to_string(drawing) + ".txt";
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The screen once drawing `last` is complete, as text.
std::string ScreenAfter(std::uint64_t last, ProgressReport* progress = nullptr) {
  platform::Machine machine;
  const auto exit = RunToDrawing(machine, last, progress);
  EXPECT_FALSE(exit.has_value()) << "the run ended with status " << exit->status;
  return ScreenText(machine.video.Capture());
}

// The count as row 11 shows it, without its leading blanks.
std::string CountShown(const std::string& screen) {
  const std::string row = Lines(screen).at(10).substr(0, 10);
  return row.substr(row.find_first_not_of(' '));
}

// Notes every report.
class Recorder final : public ProgressReport {
 public:
  void Report(std::uint64_t done) override { reports.push_back(done); }
  std::vector<std::uint64_t> reports;
};

TEST(DrawingsRun, ScreensOfTheEarlyAndFirstWinningDrawingsMatchTheGoldenOnes) {
  // Drawings 1 and 2; 16, the first with three hits; 2,693, the first with
  // four; 12,493, the first with five.
  for (std::uint64_t drawing : {1, 2, 16, 2693, 12493}) {
    const std::vector<std::string> expected = Lines(Golden(drawing));
    const std::vector<std::string> shown = Lines(ScreenAfter(drawing));
    ASSERT_EQ(expected.size(), 25u) << drawing;
    ASSERT_EQ(shown.size(), 25u) << drawing;
    for (std::size_t row = 0; row < shown.size(); ++row) {
      EXPECT_EQ(shown[row], expected[row]) << "drawing " << drawing << ", row " << row + 1;
    }
  }
}

TEST(DrawingsRun, StopsRightAfterTheDrawingAskedForWhateverTheReports) {
  constexpr std::uint64_t every = sim::kReportEvery;
  static_assert(every == 16384, "the counts shown below");
  struct Case {
    std::uint64_t last;
    const char* count;
  };
  for (const Case& c : {Case{1, "1"}, Case{every - 1, "16,383"}, Case{every, "16,384"}, Case{every + 1, "16,385"},
                        Case{3 * every + 5, "49,157"}}) {
    Recorder recorder;
    const std::string screen = ScreenAfter(c.last, &recorder);
    EXPECT_EQ(CountShown(screen), c.count);
    // A report every so many drawings, each with the drawings done by then.
    std::vector<std::uint64_t> expected;
    for (std::uint64_t done = every - 1; done < c.last; done += every) expected.push_back(done);
    EXPECT_EQ(recorder.reports, expected) << c.last;
    EXPECT_EQ(ScreenAfter(c.last), screen) << "the screen does not depend on the reports";
  }
}

TEST(DrawingsRun, SixHitsStopTheRunInTheFinalWaitWithTheLastDrawingShown) {
  platform::Machine machine;
  const auto exit = RunToDrawing(machine, 10, nullptr, testing::SixHitsAtDrawing(3));
  ASSERT_FALSE(exit.has_value()) << "the run went on to its end, status " << exit->status;
  const std::vector<std::string> screen = Lines(ScreenText(machine.video.Capture()));
  EXPECT_EQ(screen.at(10), "         3     22  27   9  41  16  10");
  EXPECT_EQ(screen.at(16), "      0         0         0         1");
  EXPECT_EQ(screen.at(20), "      6         9  10  16  22  27  41");
  EXPECT_EQ(screen.at(22), "               THE END");
  EXPECT_EQ(screen.at(23), "           PRESS  F1  TO EXIT");
}

TEST(DrawingsRun, ScreenTextTrimsEachRowAndShowsCodeZeroAsABlank) {
  platform::VideoAdapter video(1);  // 40 columns
  video.WriteRow({0, 0}, std::string_view("a b  ", 5), 0x07);
  video.WriteRow({1, 3}, std::string_view("x\0y\0\0", 5), 0x07);
  video.WriteCell({2, 39}, {'z', 0x07});
  video.WriteCell({3, 0}, {0xB3, 0x07});  // outside ASCII
  video.Blank(4, 24, {0, 0x07});
  const std::string text = ScreenText(video.Capture());
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "a b");
  EXPECT_EQ(lines[1], "   x y");
  EXPECT_EQ(lines[2], std::string(39, ' ') + "z");
  EXPECT_EQ(lines[3], "?");
  for (std::size_t row = 4; row < 25; ++row) EXPECT_EQ(lines[row], "") << row + 1;
  EXPECT_EQ(text.back(), '\n');

  video.SetMode(3);  // 80 columns: the whole width counts
  video.WriteCell({0, 79}, {'e', 0x07});
  EXPECT_EQ(Lines(ScreenText(video.Capture()))[0], std::string(79, ' ') + "e");
}

}  // namespace
}  // namespace talmorven::app
