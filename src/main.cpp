// Entry point: reads the command line; answers --help and --version, makes
// the --drawings run, or checks for a terminal, puts the console behind the
// emulated PC and makes the full-screen run of the simulator on it.
//
// How a run ends, on each path:
// - The natural end (a key after THE END) and F1 (or Escape then 1) end
//   through the program's end, which exits the emulated process with 0: that
//   exit is a ProcessExit thrown out of the driver, which the simulator
//   catches and returns; the console gives the terminal back and main returns
//   the status. A run-time error ends the same way (Process::Fail), with a
//   message and status 5.
// - An ending signal (SIGTERM, SIGHUP, ...) is taken on the console's thread,
//   which gives the terminal back and ends the process by that signal. Ctrl+C
//   does not end a full-screen run: the run keeps it as a key.
// - A refusal (a usage error, no terminal or one that will not do, too little
//   stack or memory) is one line on standard error and a status, before
//   anything runs.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "app/drawings_run.h"
#include "app/full_screen_run.h"
#include "app/options.h"
#include "base/outside_text.h"
#include "base/program_name.h"
#include "console/console.h"
#include "console/progress_line.h"
#include "console/held_signals.h"
#include "console/terminal_refusal.h"
#include "platform/exit_status.h"
#include "platform/machine.h"

namespace {

using namespace talmorven;
namespace status = platform::exit_status;

// The stack the program thread needs, twice what the hungriest run took
// (--drawings, which failed at 24 KiB and ran at 32); the console thread
// sets its own.
constexpr std::size_t kStackNeeded = 64 * 1024;
// The stack a progress line takes on top: its terminfo read (setupterm, in
// ncurses' _nc_read_termtype) crashed the run at 100 KiB and ran at 112;
// twice that.
constexpr std::size_t kProgressStackNeeded = 224 * 1024;
// Address space that must be free at the start: a little more than the
// console thread's stack, which the start takes first.
constexpr std::size_t kStartRoom = 2 * 1024 * 1024;

// Runs the simulator on this thread until it ends, at most `rate` drawings a
// second unless it is 0, gives the terminal back; returns how it ended.
platform::ProcessExit RunFullScreen(platform::Machine& machine, console::Console& console, std::uint64_t rate,
                                    const sim::Game& game) {
  app::FullScreenRun run(machine, rate, nullptr, game);
  const platform::ProcessExit exit = run.Run();
  // The terminal goes back while the trap still exists: a run-time error
  // ends without the program's end, which would have unhooked it.
  console.Stop();
  return exit;
}

// Lets the held signals go, then writes `text` on `out`: a write that may
// block, and that a signal must be able to end. Returns `status`.
int Answer(console::HeldSignals& held, std::FILE* out, std::string_view text, int status) {
  held.Release();
  std::fwrite(text.data(), 1, text.size(), out);
  return status;
}

// Why standard input and output cannot be the full screen's terminal; empty if they can.
std::string_view TerminalUnfit() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return base::Prefixed<"needs an interactive terminal\n">();
  }
  if (!console::SameTerminal(STDIN_FILENO, STDOUT_FILENO)) {
    return base::Prefixed<"standard input and standard output must be the same terminal\n">();
  }
  return {};
}

// The full-screen run in the terminal, at most `rate` drawings a second unless
// it is 0, playing `game`; the console takes the held signals. Returns the
// exit status; a message of the run's end is written once the console and
// its signals are gone.
int RunInTerminal(std::uint64_t rate, const sim::Game& game, console::HeldSignals held) {
  if (const std::string_view unfit = TerminalUnfit(); !unfit.empty()) {
    return Answer(held, stderr, unfit, status::kNoTerminal);
  }
  platform::Machine machine;
  platform::ProcessExit exit;
  try {
    console::Console console(machine, std::move(held));
    exit = RunFullScreen(machine, console, rate, game);
  } catch (const console::TerminalError& error) {
    std::fputs(console::TerminalRefusalText(error, base::Utf8Locale()).c_str(), stderr);
    return status::kNoTerminal;
  }
  if (exit.message != nullptr) std::fprintf(stderr, "%s%s\n", base::kMessagePrefix.data(), exit.message);
  return exit.status;
}

// Whether the stack limit leaves the program thread `needed`.
bool StackEnough(std::size_t needed) {
  rlimit limit{};
  return getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed;
}

// Says that the stack limit is below `needed`; returns the status for it.
int StackShort(std::size_t needed) {
  rlimit limit{};
  getrlimit(RLIMIT_STACK, &limit);
  std::fprintf(stderr, "%sthe stack limit (ulimit -s) is %llu KiB; the program needs %zu KiB\n",
               base::kMessagePrefix.data(), static_cast<unsigned long long>(limit.rlim_cur / 1024), needed / 1024);
  return status::kNoResources;
}

// The console's progress line as the --drawings run's report of its search.
class ProgressOnTerminal final : public app::SearchProgress {
 public:
  explicit ProgressOnTerminal(std::FILE* out) : line_(out, console::ProgressLine::kNoTotal) {}
  void Show(std::uint64_t done) override { line_.Show(done); }
  void Clear() override { line_.Clear(); }

 private:
  console::ProgressLine line_;
};

// The --drawings run, its search shown on standard error if that is a
// terminal; returns the exit status. The line, and the signals it holds,
// are gone before the output is flushed, which may block.
int RunDrawings(const app::Command& command) {
  std::optional<ProgressOnTerminal> progress;
  if (isatty(STDERR_FILENO) != 0) {
    if (!StackEnough(kProgressStackNeeded)) return StackShort(kProgressStackNeeded);
    progress.emplace(stderr);
  }
  return app::RunDrawings(command.drawings, stdout, progress ? &*progress : nullptr, command.json, command.game);
}

// The status once standard output is flushed: output that could not be
// written (to a full disk, say) is a failure, not a success.
int Written(int done) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return done;
  std::fprintf(stderr, "%scannot write the output: %s\n", base::kMessagePrefix.data(), std::strerror(errno));
  return status::kCannotWrite;
}

// Does what the command line asks for; returns the exit status. The held
// signals go to the full screen's console, which takes them; every other
// answer lets them go first.
int Perform(const app::Command& command, console::HeldSignals held) {
  switch (command.action) {
    case app::Command::Action::kHelp:
      return Written(Answer(held, stdout, app::HelpText(), status::kOk));
    case app::Command::Action::kVersion:
      return Written(Answer(held, stdout, app::VersionText(), status::kOk));
    case app::Command::Action::kDrawings:
      // The progress line holds them again once it has read the terminal's
      // type: a read that may block, and that a signal must end.
      held.Release();
      return Written(RunDrawings(command));
    case app::Command::Action::kRun:
      break;
  }
  return RunInTerminal(command.rate, command.game, std::move(held));
}

// Whether memory is left for the start; says so if not. Below that, the C++
// library cannot even make the exception that would report it.
bool MemoryEnough() {
  void* room = mmap(nullptr, kStartRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room != MAP_FAILED) {
    munmap(room, kStartRoom);
    return true;
  }
  std::fputs(base::Prefixed<"cannot start: out of memory\n">().data(), stderr);
  return false;
}

// The program itself: main without its net for exceptions. Kept out of
// main, so that its frame is made only once the stack is known to hold it.
[[gnu::noinline]] int Main(int argc, char** argv) {
  // Before anything else, so that an early signal waits for the console as a
  // later one does: Ctrl+C in the first milliseconds is a break request too.
  console::HeldSignals held;
  std::setlocale(LC_CTYPE, "");  // the terminal's character set, for every message and the screen
  const auto parsed = app::ParseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  if (const auto* error = std::get_if<app::UsageError>(&parsed)) {
    return Answer(held, stderr, app::UsageErrorText(*error, base::Utf8Locale()), status::kUsage);
  }
  return Perform(std::get<app::Command>(parsed), std::move(held));
}

}  // namespace

// No exception leaves: what could not be had (memory, say) ends the run with
// one line, the terminal given back on the way out of Main.
int main(int argc, char** argv) {
  if (!StackEnough(kStackNeeded)) return StackShort(kStackNeeded);
  if (!MemoryEnough()) return status::kNoResources;
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs(base::Prefixed<"cannot go on: out of memory\n">().data(), stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s%s\n", base::kMessagePrefix.data(), error.what());
  }
  return status::kNoResources;
}
