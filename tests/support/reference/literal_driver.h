// The frozen reference the fast driver is held against: the program driver as
// it was first written, over the literal routines (literal_drawing.h) with the
// program state in memory. The driver the program runs (sim/driver.h) is
// tested against it, poll by poll.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "sim/game.h"
#include "sim/interfaces.h"
#include "sim/numbers.h"
#include "sim/program_state.h"
#include "sim/random_generator.h"
#include "support/reference/literal_drawing.h"

namespace talmorven::testing {
namespace literal {

using namespace talmorven::sim;  // the names as the driver used them, in this namespace only

template <class Generator = RandomGenerator>
class LiteralDriver final : private ExitHandler {
 public:
  LiteralDriver(SimulationView& view, ExitKeyTrap& trap, ProgramLifecycle& program, Generator& generator,
                const Game& game = {})
      : view_(view), trap_(trap), program_(program), generator_(generator), game_(game) {
    state_.SeedValue = game.seed;
  }

  // Runs the simulator; ends through EndProgram and never returns.
  [[noreturn]] void Run() {
    program_.StartProgram();
    StartUp();
    MainLoop();
    Finish();
  }

  const ProgramState& State() const { return state_; }

 private:
  // F1 ends the run, skipping whatever steps remain.
  [[noreturn]] void ExitKeyHandler() override { End(); }

  // Start-up: the screen, the trap, the seed and the player's combination.
  void StartUp() {
    Poll();
    view_.PrepareScreen();
    Poll();
    trap_.ArmExitKey(*this);
    Poll();
    generator_.Randomize(SeedFrom(state_.SeedValue));
    Poll();
    DrawCombination(state_, generator_, trap_);
    Poll();
    SortCombination(state_, trap_);
    Poll();
    for (int index = 1; index <= kEntries; ++index) {
      Poll();
      state_.SelectedList[index] = game_.selected ? (*game_.selected)[index - 1] : state_.DrawnList[index];
    }
    Poll();
    view_.ShowStartScreen(state_.Selected());
    Poll();
    state_.DrawCount = 0;
  }

  // The drawings: one pass each, until a drawing matches all six numbers.
  void MainLoop() {
    for (;;) {
      Poll();
      DrawCombination(state_, generator_, trap_);
      Poll();
      state_.WinFlag = kNo;
      Poll();
      CountHits(state_, trap_);
      Poll();
      view_.ShowDrawResult(state_.DrawCount, state_.Drawn(), state_.HitTally);
      Poll();
      if (state_.WinFlag == kNo) continue;
      Poll();
      SortCombination(state_, trap_);
      view_.ShowWinningDraw(state_.HitCount, state_.Drawn());
      Poll();
      if (state_.HitCount == Single{6}) return;
    }
  }

  // The natural end: the end message, the wait for a key, the 80-column screen.
  [[noreturn]] void Finish() {
    Poll();
    view_.ShowEndMessage();
    Poll();
    for (;;) {
      Poll();
      state_.PressedKey = trap_.ReadKeyNoWait();
      Poll();
      if (!state_.PressedKey.empty()) break;
      trap_.PauseForKeys();
    }
    Poll();
    view_.RestoreScreen();
    Poll();
    End();
  }

  // EndProgram does not return; the abort only tells the compiler so.
  [[noreturn]] void End() {
    program_.EndProgram();
    std::abort();
  }

  void Poll() { trap_.PollExitKey(); }

  SimulationView& view_;
  ExitKeyTrap& trap_;
  ProgramLifecycle& program_;
  Generator& generator_;
  Game game_;
  ProgramState state_;
};

}  // namespace literal

using literal::LiteralDriver;

}  // namespace talmorven::testing
