// The driver's main loop without its screen: draw, count the hits, and sort
// a drawing of three or more hits. It is the yardstick the whole program is
// measured against.
//
// It is a template over the trap: with NoPolls every poll compiles to
// nothing (the bare loop); with the program's trap it makes every poll the
// program makes, the screen's included, and so is the most the program can
// reach with its polls kept.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/drawing.h"
#include "sim/program_state.h"
#include "sim/random_generator.h"

namespace talmorven::bench {

// A trap whose poll does nothing.
struct NoPolls {
  void PollExitKey() {}
};

// The polls the simulator's screen makes in each operation of a pass.
inline constexpr int kShowDrawResultPolls = 24;
inline constexpr int kShowWinningDrawPolls = 14;

template <class Trap>
class DrawingLoop {
 public:
  // Starts as the driver does: the seed, then the player's combination.
  explicit DrawingLoop(Trap& trap) : trap_(trap) {
    generator_.Randomize(static_cast<std::int16_t>(std::lround(state_.SeedValue)));
    sim::DrawCombination(state_, generator_, trap_);
    sim::SortCombination(state_, trap_);
    for (int index = 1; index <= sim::kEntries; ++index) state_.SelectedList[index] = state_.DrawnList[index];
    state_.DrawCount = 0;
  }

  // Runs `drawings` passes, fewer if a drawing hits all six numbers.
  void Run(std::int64_t drawings) {
    for (std::int64_t i = 0; i < drawings; ++i) {
      if (!Pass()) return;
    }
  }

  // One pass of the driver's main loop, the screen's operations replaced by
  // their polls; false once a drawing hits all six numbers.
  bool Pass() {
    Poll();
    sim::DrawCombination(state_, generator_, trap_);
    Poll();
    state_.WinFlag = sim::kNo;
    Poll();
    sim::CountHits(state_, trap_);
    Poll();
    Polls(kShowDrawResultPolls);
    Poll();
    if (state_.WinFlag == sim::kNo) return true;
    Poll();
    sim::SortCombination(state_, trap_);
    Polls(kShowWinningDrawPolls);
    Poll();
    return state_.HitCount != sim::Single{6};
  }

  const sim::ProgramState& State() const { return state_; }
  const sim::RandomGenerator& Generator() const { return generator_; }

 private:
  void Poll() { trap_.PollExitKey(); }
  void Polls(int count) {
    for (int i = 0; i < count; ++i) Poll();
  }

  Trap& trap_;
  sim::ProgramState state_;
  sim::RandomGenerator generator_;
};

}  // namespace talmorven::bench
