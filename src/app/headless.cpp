#include "app/headless.h"

#include <chrono>

#include "app/drawing_screen.h"
#include "platform/exit_status.h"
#include "sim/cycle.h"

namespace talmorven::app {

namespace {

using Clock = std::chrono::steady_clock;

// At most four progress updates a second.
constexpr auto kProgressPeriod = std::chrono::milliseconds(250);

// A whole number with its digits in groups of three: 16,777,216.
std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// A time to go, to the precision that matters: "42 s", "3 min 20 s", "5 h 3 min", "12 days".
std::string Duration(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  if (whole < 48 * 3600) return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
  return Grouped(whole / 86400) + " days";
}

// One line on a terminal, rewritten in place and cleared at the end.
class TerminalProgress final : public ProgressReport {
 public:
  TerminalProgress(std::FILE* out, std::uint64_t total)
      : out_(out), total_(total), start_(Clock::now()), shown_(start_) {}

  // Rewrites the line, if the last update is old enough.
  void Report(std::uint64_t done) override {
    const Clock::time_point now = Clock::now();
    if (now - shown_ < kProgressPeriod) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = static_cast<double>(done) / seconds;
    const double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total_);
    const std::string line = Grouped(done) + " of " + Grouped(total_) + " drawings (" +
                             std::to_string(static_cast<int>(percent)) + "%), " +
                             Grouped(static_cast<std::uint64_t>(rate)) + " a second, " +
                             Duration(static_cast<double>(total_ - done) / rate) + " left";
    Write(line);
  }

  // Leaves the line blank, the cursor at its start.
  void Clear() {
    if (width_ == 0) return;
    Write(std::string(width_, ' '));
    std::fputc('\r', out_);
    std::fflush(out_);
  }

 private:
  // Writes over the line, blanking what is left of a longer one.
  void Write(std::string line) {
    const std::size_t length = line.size();
    if (length < width_) line.append(width_ - length, ' ');
    width_ = length;
    std::fprintf(out_, "\r%s", line.c_str());
    std::fflush(out_);
  }

  std::FILE* out_;
  std::uint64_t total_;
  Clock::time_point start_;
  Clock::time_point shown_;
  std::size_t width_ = 0;
};

// What a cell shows as text; the screen holds only ASCII.
char Shown(std::uint8_t character) {
  if (character == 0) return ' ';
  return character >= ' ' && character < 127 ? static_cast<char>(character) : '?';
}

}  // namespace

std::string ScreenText(const platform::Frame& frame) {
  std::string text;
  for (int row = 0; row < platform::kRows; ++row) {
    std::string line;
    for (int column = 0; column < frame.Columns(); ++column) line += Shown(frame.At(row, column).character);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

int RunHeadless(std::uint64_t last, std::FILE* out, std::FILE* progress) {
  platform::Machine machine;
  std::optional<TerminalProgress> meter;
  if (progress != nullptr) meter.emplace(progress, last);
  // Progress hook: the search for the first cycle reports the drawings done;
  // nothing else takes long enough to report.
  const sim::DrawingCycle<sim::RandomGenerator> cycle(sim::RandomGenerator(), [&meter](std::uint64_t done) {
    if (meter) meter->Report(done);
  });
  if (meter) meter->Clear();
  const sim::ScreenValues values = cycle.At(last);  // what the screen of drawing `last` is printed from
  const auto exit = ShowScreenOf(machine, values);
  if (exit) {
    if (exit->message != nullptr) std::fprintf(stderr, "talmorven: %s\n", exit->message);
    return exit->status;
  }
  std::fputs(ScreenText(machine.video.Capture()).c_str(), out);
  return platform::exit_status::kOk;
}

}  // namespace talmorven::app
