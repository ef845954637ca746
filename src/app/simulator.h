// The one place where the whole program is put together: the text screen,
// printing, the exit-key trap, the simulator's screen, the program's start
// and end, the generator and the driver, over a given emulated PC.
//
// main() runs it over the machine a console shows; tests and the benchmark
// run it over an in-memory machine, watching through the seams.
#pragma once

#include "app/forwarding_view.h"
#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "runtime/program.h"
#include "screen/printer.h"
#include "screen/simulation_screen.h"
#include "screen/text_screen.h"
#include "sim/driver.h"
#include "sim/game.h"
#include "sim/random_generator.h"

namespace talmorven::app {

// Stand-ins for what the driver talks to, for whoever watches a run. Left
// null, the driver talks to the part itself.
struct Seams {
  // The screen operations the driver calls; the simulator binds it to its screen.
  ForwardingView* view = nullptr;
  // What the driver and the screen poll, in place of the exit-key trap. Only
  // the tests and the benchmark set it, to watch every poll (the screen
  // traces, the polls of a drawing), and point it at Trap() themselves.
  sim::ExitKeyTrap* polls = nullptr;
};

// The whole program, playing a game (a seed and perhaps the player's own
// numbers). A template over the generator only so that tests can script the
// drawings; the program uses RandomGenerator.
template <class Generator = sim::RandomGenerator>
class Simulator {
 public:
  explicit Simulator(platform::Machine& machine, Seams seams = {}, Generator generator = Generator(),
                     const sim::Game& game = {})
      : machine_(machine),
        polls_(seams.polls != nullptr ? *seams.polls : trap_),
        screen_(text_, printer_, polls_),
        generator_(std::move(generator)),
        driver_(Bind(seams.view, screen_), polls_, program_, generator_, game) {}
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Runs the program to its end and returns how the process ended. What a
  // seam throws to stop the run passes through.
  platform::ProcessExit Run() {
    try {
      driver_.Run();
    } catch (const platform::ProcessExit& exit) {
      return exit;
    }
  }

  // Carries out any screen writes still pending, so video memory shows the screen as it stands.
  void WritePending() { text_.WritePending(); }

  screen::SimulationScreen& Screen() { return screen_; }
  runtime::KeyTrap& Trap() { return trap_; }
  const screen::TextScreen& Text() const { return text_; }
  runtime::Program& Lifecycle() { return program_; }
  const sim::ProgramState& State() const { return driver_.State(); }

 private:
  // The view seam, bound to forward to the simulator's screen, or the screen itself.
  static sim::SimulationView& Bind(ForwardingView* seam, screen::SimulationScreen& own) {
    if (seam == nullptr) return own;
    seam->inner = &own;
    return *seam;
  }

  platform::Machine& machine_;
  screen::TextScreen text_{machine_.video, machine_.process};
  screen::Printer printer_{text_};
  runtime::KeyTrap trap_{machine_.keyboard};
  sim::ExitKeyTrap& polls_;
  screen::SimulationScreen screen_;
  runtime::Program program_{machine_, text_, printer_, trap_};
  Generator generator_;
  sim::Driver<Generator> driver_;
};

}  // namespace talmorven::app
