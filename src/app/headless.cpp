#include "app/headless.h"

#include "app/drawing_values.h"
#include "console/progress_line.h"
#include "platform/exit_status.h"

namespace talmorven::app {

namespace {

// The progress line on a terminal, told of each report.
class TerminalProgress final : public ProgressReport {
 public:
  TerminalProgress(std::FILE* out, std::uint64_t total) : line_(out, total) {}
  void Report(std::uint64_t done) override { line_.Show(done); }
  void Clear() { line_.Clear(); }

 private:
  console::ProgressLine line_;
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

int RunHeadless(std::uint64_t last, std::FILE* out, std::FILE* progress, bool json) {
  platform::Machine machine;
  std::optional<TerminalProgress> meter;
  if (progress != nullptr) meter.emplace(progress, last);
  ValueRecorder recorder;
  const auto exit =
      RunToDrawing(machine, last, meter ? &*meter : nullptr, sim::RandomGenerator(), json ? &recorder : nullptr);
  if (meter) meter->Clear();
  if (exit) {
    if (exit->message != nullptr) std::fprintf(stderr, "talmorven: %s\n", exit->message);
    return exit->status;
  }
  const std::string text = json ? JsonLine(recorder.Values(last)) : ScreenText(machine.video.Capture());
  std::fputs(text.c_str(), out);
  return platform::exit_status::kOk;
}

}  // namespace talmorven::app
