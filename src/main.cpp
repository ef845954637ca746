// Entry point: checks for a terminal, puts the console behind the emulated PC
// and runs the simulator on it.
#include <unistd.h>

#include <cstdio>

#include "app/simulator.h"
#include "console/console.h"
#include "platform/machine.h"

namespace {

using namespace talmorven;

// Runs the simulator on this thread until it ends, gives the terminal back; returns how it ended.
platform::ProcessExit RunLive(platform::Machine& machine, console::Console& console) {
  app::Simulator<> simulator(machine);
  const platform::ProcessExit exit = simulator.Run();
  // The terminal goes back while the trap still exists: a run-time error
  // ends without the program's end, which would have unhooked it.
  console.Stop();
  return exit;
}

}  // namespace

int main() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("talmorven: needs an interactive terminal\n", stderr);
    return 1;
  }
  platform::Machine machine;
  try {
    console::Console console(machine);
    const platform::ProcessExit exit = RunLive(machine, console);
    if (exit.message != nullptr) std::fprintf(stderr, "talmorven: %s\n", exit.message);
    return exit.status;
  } catch (const console::TerminalError& error) {
    std::fprintf(stderr, "talmorven: %s\n", error.what());
    return 1;
  }
}
