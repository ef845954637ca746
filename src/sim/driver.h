// The program driver: the whole run of the simulator, from start-up to the
// end, over the screen, the exit-key trap and the program start and end.
//
// The drawings run the fast routines (sim/fast_drawing.h) over a RegisterState
// in registers; the program state is written before each screen operation
// and, by the poll, before a press is acted on.
//
// It is a template over the generator only so that tests can script the
// drawings; the program uses RandomGenerator.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "sim/fast_drawing.h"
#include "sim/game.h"
#include "sim/interfaces.h"
#include "sim/numbers.h"
#include "sim/program_state.h"
#include "sim/random_generator.h"
#include "sim/register_state.h"

namespace talmorven::sim {

template <class Generator = RandomGenerator>
class Driver final : private ExitHandler {
 public:
  Driver(SimulationView& view, ExitKeyTrap& trap, ProgramLifecycle& program, Generator& generator,
         const Game& game = {})
      : view_(view), trap_(trap), program_(program), generator_(generator), selected_(game.selected) {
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
    const RegisterPoll poll(trap_, state_);
    RegisterState s = Load(state_);
    fast::DrawCombination(s, generator_, poll);
    poll(s);
    fast::SortCombination(s, poll);
    Store(s, state_);
    Poll();
    for (int index = 1; index <= kEntries; ++index) {
      Poll();
      state_.SelectedList[index] = selected_ ? (*selected_)[index - 1] : state_.DrawnList[index];
    }
    Poll();
    view_.ShowStartScreen(state_.Selected());
    Poll();
    state_.DrawCount = 0;
  }

  // The drawings: one pass each, until a drawing matches all six numbers.
  void MainLoop() {
    const RegisterPoll poll(trap_, state_);
    Generator& generator = generator_;
    const std::uint64_t selected = MaskOf(state_.SelectedList);
    RegisterState s = Load(state_);
    for (;;) {
      poll(s);
      fast::DrawCombination(s, generator, poll);
      poll(s);
      s.win = Flag::kClear;
      poll(s);
      fast::CountHits(s, selected, poll);
      poll(s);
      Store(s, state_);
      view_.ShowDrawResult(state_.DrawCount, state_.Drawn(), state_.HitTally);
      poll(s);
      if (s.win == Flag::kClear) continue;
      poll(s);
      fast::SortCombination(s, poll);
      Store(s, state_);
      view_.ShowWinningDraw(state_.HitCount, state_.Drawn());
      poll(s);
      if (s.hits == Single{6}) return;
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
  std::optional<Combination> selected_;  // the player's own, which take the first pick's place
  ProgramState state_;
};

}  // namespace talmorven::sim
