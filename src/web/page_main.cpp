// The program's entry points in the page, called by the worker's script
// (worker.js): a run from the options of the address, the keys that come in
// while it runs, and what the run hands the page: frames, its progress and
// how it ended.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/options.h"
#include "app/screen_from_cycle.h"
#include "platform/escape_then_one.h"
#include "platform/key_map.h"
#include "platform/machine.h"
#include "sim/cycle.h"
#include "sim/random_generator.h"
#include "web/launch_mode.h"
#include "web/page_run.h"

// The worker's side, in JavaScript.
EM_JS(int, web_wants_frame, (), { return talmorvenWorker.wantsFrame() ? 1 : 0; });
EM_JS(void, web_show, (const std::uint8_t* cells, int size, int mode, int columns, int border, int row, int column,
                       int visible, int top, int bottom, const char* drawing, const char* endsAt, int waiting),
      {
        talmorvenWorker.show(HEAPU8.slice(cells, cells + size), mode, columns, border, row, column, visible, top,
                             bottom, UTF8ToString(drawing), endsAt ? UTF8ToString(endsAt) : null, waiting != 0);
      });
EM_JS(void, web_ended, (int status, const char* how), { talmorvenWorker.ended(status, UTF8ToString(how)); });
EM_JS(void, web_refused, (const char* line), { talmorvenWorker.refused(UTF8ToString(line)); });
EM_ASYNC_JS(void, web_yield, (double milliseconds), { await talmorvenWorker.yieldFor(milliseconds); });

namespace {

using namespace talmorven;

// Hands the page a frame and the progress that goes with it; `waiting`: the run is in its final wait.
void ShowFrame(const platform::Frame& frame, const web::Progress& progress, bool waiting) {
  // Character and attribute of each cell in turn, the layout the page reads.
  static std::array<std::uint8_t, platform::kRows * platform::kMaxColumns * 2> cells;
  for (std::size_t i = 0; i < frame.cells.size(); ++i) {
    cells[2 * i] = frame.cells[i].character;
    cells[2 * i + 1] = frame.cells[i].attribute;
  }
  const std::string drawing = std::to_string(progress.drawing);
  const std::string endsAt = progress.endsAt ? std::to_string(*progress.endsAt) : "";
  web_show(cells.data(), static_cast<int>(cells.size()), frame.mode, frame.Columns(), frame.border,
           frame.cursor.row + 1, frame.cursor.column + 1, frame.cursorVisible ? 1 : 0, frame.cursorShape.start,
           frame.cursorShape.end, drawing.c_str(), progress.endsAt ? endsAt.c_str() : nullptr, waiting ? 1 : 0);
}

// The page's side of a run, through the worker's script.
class WorkerPage final : public web::Page {
 public:
  bool WantsFrame() override { return web_wants_frame() != 0; }
  // Six hits end the drawings, so a frame of a run that has them is one of its final wait.
  void Show(const platform::Frame& frame, const web::Progress& progress) override {
    ShowFrame(frame, progress, progress.endsAt.has_value());
  }
  void Yield(std::chrono::nanoseconds limit) override {
    web_yield(std::chrono::duration<double, std::milli>(limit).count());
  }
};

platform::Machine* theMachine = nullptr;  // while a run goes on: where its keys go
platform::EscapeThenOne escapeThenOne;

// Delivers a key to the run, if one goes on; a 1 just after an Escape is F1.
void Deliver(platform::PcKey key) {
  if (theMachine == nullptr) return;
  const auto now = platform::EscapeThenOne::Clock::now();
  if (key.keyNumber == platform::keys::kEscape) {
    escapeThenOne.Escape(now);
  } else if (escapeThenOne.CompletesPair(key.character, now)) {
    key = {platform::keys::kF1, 0};
  }
  theMachine->keyboard.KeyDown(key.keyNumber, key.character);
}

// The first line of a usage error: the hint to --help means nothing on a page.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// How a run that ended shows below the screen.
std::string HowItEnded(const platform::ProcessExit& exit, bool byExitKey, const web::Progress& progress) {
  if (exit.message != nullptr) return std::string("The run stopped on a run-time error: ") + exit.message + ".";
  if (byExitKey) return "F1 ended the run.";
  return "The run came to its end after drawing " + std::to_string(progress.endsAt.value_or(progress.drawing)) +
         ", with six hits.";
}

// The screen after drawing `last`, from the cycle, as --drawings shows it.
void ShowDrawings(sim::DrawingNumber last, const sim::Game& game, std::uint8_t mode) {
  const sim::DrawingCycle<sim::RandomGenerator> cycle(sim::RandomGenerator(), game, [](std::uint64_t) {});
  const sim::ScreenValues values = cycle.At(last);
  platform::Machine machine;
  machine.video.SetMode(mode);
  const auto exit = app::ShowScreenOf(machine, values);
  const web::Progress progress{values.drawing, cycle.EndsAt()};
  ShowFrame(machine.video.Capture(), progress, false);
  if (exit) {
    web_ended(exit->status, HowItEnded(*exit, false, progress).c_str());
    return;
  }
  std::string how = "The screen after drawing " + std::to_string(last.Value()) + ".";
  if (progress.endsAt && *progress.endsAt <= last.Value()) {
    how = "The run ended at drawing " + std::to_string(*progress.endsAt) + " with six hits.";
  }
  web_ended(0, how.c_str());
}

// The full-screen run in the page.
void RunInPage(std::uint64_t rate, const sim::Game& game, std::uint8_t mode) {
  platform::Machine machine;
  machine.video.SetMode(mode);
  WorkerPage page;
  web::PageRun run(machine, rate, game, page);
  // Keys go to the machine while the run goes on, however it ends.
  struct Taking {
    explicit Taking(platform::Machine& m) { theMachine = &m; }
    ~Taking() { theMachine = nullptr; }
    Taking(const Taking&) = delete;
    Taking& operator=(const Taking&) = delete;
  };
  const platform::ProcessExit exit = [&] {
    const Taking taking(machine);
    return run.Run();
  }();
  ShowFrame(machine.video.Capture(), run.Reached(), false);
  web_ended(exit.status, HowItEnded(exit, run.EndedByExitKey(), run.Reached()).c_str());
}

}  // namespace

extern "C" {

// Runs the program with the command-line arguments the address's options
// make, in display mode `modeText` (as the address gives it); returns when
// the run has ended.
EMSCRIPTEN_KEEPALIVE void talmorven_run(int argc, const char* const* argv, const char* modeText) {
  const auto mode = web::LaunchMode(modeText);
  if (const auto* problem = std::get_if<std::string>(&mode)) {
    web_refused(problem->c_str());
    return;
  }
  const auto parsed = app::ParseCommandLine(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
  if (const auto* error = std::get_if<app::UsageError>(&parsed)) {
    web_refused(FirstLine(app::UsageErrorText(*error, true)).c_str());
    return;
  }
  const app::Command& command = std::get<app::Command>(parsed);
  const std::uint8_t launch = std::get<std::uint8_t>(mode);
  if (command.action == app::Command::Action::kDrawings) {
    // The parser takes drawings from 1 only; 0 would be no drawing at all.
    const std::optional<sim::DrawingNumber> last = sim::DrawingNumber::Of(command.drawings);
    if (!last) {
      web_refused("there is no drawing 0: the drawings count from 1");
      return;
    }
    ShowDrawings(*last, command.game, launch);
  } else {
    RunInPage(command.rate, command.game, launch);
  }
}

// A key that types no character went down on the page: its key number.
EMSCRIPTEN_KEEPALIVE void talmorven_key(int keyNumber) { Deliver({static_cast<std::uint8_t>(keyNumber), 0}); }

// A key that types ASCII `code` went down on the page; codes no PC key types are dropped.
EMSCRIPTEN_KEEPALIVE void talmorven_type(int code) {
  if (const auto key = platform::KeyTyping(code)) Deliver(*key);
}

// Ctrl+Break, or Ctrl+C, on the page.
EMSCRIPTEN_KEEPALIVE void talmorven_break() {
  if (theMachine != nullptr) theMachine->keyboard.BreakRequest();
}

}  // extern "C"
