// Entry point: wires the emulated PC, the console and the simulator together.
#include <unistd.h>

#include <cstdio>

#include "console/console.h"
#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "runtime/program.h"
#include "screen/printer.h"
#include "screen/simulation_screen.h"
#include "screen/text_screen.h"
#include "sim/driver.h"
#include "sim/random_generator.h"

namespace {

using namespace talmorven;

// Runs the simulator on this thread until it ends, gives the terminal back; returns how it ended.
platform::ProcessExit RunSimulator(platform::Machine& machine, console::Console& console) {
  screen::TextScreen textScreen(machine.video, machine.process);
  screen::Printer printer(textScreen);
  runtime::KeyTrap trap(machine.keyboard);
  screen::SimulationScreen view(textScreen, printer, trap);
  runtime::Program program(machine, textScreen, printer, trap);
  sim::RandomGenerator generator;
  sim::Driver<> driver(view, trap, program, generator);
  try {
    driver.Run();
  } catch (const platform::ProcessExit& exit) {
    // The terminal goes back while the trap still exists: a run-time error
    // ends without the program's end, which would have unhooked it.
    console.Stop();
    return exit;
  }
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
    const platform::ProcessExit exit = RunSimulator(machine, console);
    if (exit.message != nullptr) std::fprintf(stderr, "talmorven: %s\n", exit.message);
    return exit.status;
  } catch (const console::TerminalError& error) {
    std::fprintf(stderr, "talmorven: %s\n", error.what());
    return 1;
  }
}
