/*
 * Works out the screen after one chosen drawing and writes it as text or JSON. RunDrawings builds
 * the cycle, whose search reports through a callback, and asks it for that drawing's values. These
 * go straight to JsonLine, or through a Machine whose captured frame ScreenText turns into lines.
 * Notices and errors go to stderr, so `out` gets only the result.
 */
#include "app/drawings_run.h"

#include "app/json_line.h"
#include "app/screen_from_cycle.h"
#include "base/program_name.h"
#include "platform/exit_status.h"
#include "sim/cycle.h"
#include "sim/drawing_number.h"
#include "sim/random_generator.h"

namespace talmorven::app {

namespace {

// What a cell shows as text; the screen holds only ASCII.
char Shown(std::uint8_t character) {
  // Tested first: 0 is below ' ' and would otherwise come out as '?'.
  if (character == 0) return ' ';
  return character >= ' ' && character < 127 ? static_cast<char>(character) : '?';
}

}  // namespace

std::string ScreenText(const platform::Frame& frame) {
  std::string text;
  for (int row = 0; row < platform::kRows; ++row) {
    std::string line;
    for (int column = 0; column < frame.Columns(); ++column) line += Shown(frame.At({row, column}).character);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

int RunDrawings(std::uint64_t last, std::FILE* out, SearchProgress* progress, bool json, const sim::Game& game) {
  const std::optional<sim::DrawingNumber> asked = sim::DrawingNumber::Of(last);
  if (!asked) {
    std::fputs(base::Prefixed<"there is no drawing 0: the drawings count from 1\n">().data(), stderr);
    return platform::exit_status::kUsage;
  }
  // The search for the first cycle reports the drawings done; nothing else
  // takes long enough to report.
  const sim::DrawingCycle<sim::RandomGenerator> cycle(sim::RandomGenerator(), game, [progress](std::uint64_t done) {
    if (progress != nullptr) progress->Show(done);
  });
  // Comes before any message below, which could otherwise land on the progress line.
  if (progress != nullptr) progress->Clear();
  const sim::ScreenValues values = cycle.At(*asked);  // what the screen of drawing `last` is printed from
  const std::optional<std::uint64_t> end = cycle.EndsAt();
  // With an end at 500, the notice appears for `last` 500 or 800, not 499.
  if (end && *end <= last) {
    std::fprintf(stderr, "%sthe run ended at drawing %llu with six hits\n", base::kMessagePrefix.data(),
                 static_cast<unsigned long long>(*end));
  }
  if (json) {
    std::fputs(JsonLine(values, end).c_str(), out);
    return platform::exit_status::kOk;
  }
  platform::Machine machine;
  const auto exit = ShowScreenOf(machine, values);
  if (exit) {
    if (exit->message != nullptr) std::fprintf(stderr, "%s%s\n", base::kMessagePrefix.data(), exit->message);
    return exit->status;
  }
  std::fputs(ScreenText(machine.video.Capture()).c_str(), out);
  return platform::exit_status::kOk;
}

}  // namespace talmorven::app
