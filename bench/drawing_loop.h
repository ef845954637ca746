// The driver's main loop without its screen: draw, count the hits, and sort
// a drawing of three or more hits. It is the yardstick the whole program is
// measured against.
//
// It runs the program's fast routines and is a template over the trap: with
// NoPolls every poll compiles to nothing (the bare loop); with the program's
// trap it makes every poll the program makes, the screen's included, and so
// is the most the program can reach with its polls kept.
#pragma once

#include <cstdint>

#include "sim/fast_drawing.h"
#include "sim/numbers.h"
#include "sim/program_state.h"
#include "sim/random_generator.h"
#include "sim/register_state.h"

namespace talmorven::bench {

// A trap whose poll does nothing.
struct NoPolls {
  static constexpr bool PressReady() { return false; }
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
    generator_.Randomize(sim::SeedFrom(state_.SeedValue));
    const sim::RegisterPoll poll(trap_, state_);
    sim::RegisterState s = sim::Load(state_);
    sim::fast::DrawCombination(s, generator_, poll);
    sim::fast::SortCombination(s, poll);
    sim::Store(s, state_);
    for (int index = 1; index <= sim::kEntries; ++index) state_.SelectedList[index] = state_.DrawnList[index];
    state_.DrawCount = 0;
  }

  // Runs `drawings` passes, fewer if a drawing hits all six numbers; false if one did.
  bool Run(std::int64_t drawings) {
    const sim::RegisterPoll poll(trap_, state_);
    const std::uint64_t selected = sim::MaskOf(state_.SelectedList);
    sim::RegisterState s = sim::Load(state_);
    bool more = true;
    for (std::int64_t i = 0; i < drawings && more; ++i) more = Pass(s, selected, poll);
    sim::Store(s, state_);
    return more;
  }

 private:
  // One pass of the driver's main loop, the screen's operations replaced by
  // their polls; false once a drawing hits all six numbers.
  [[gnu::always_inline]] bool Pass(sim::RegisterState& s, std::uint64_t selected, sim::RegisterPoll<Trap> poll) {
    poll(s);
    sim::fast::DrawCombination(s, generator_, poll);
    poll(s);
    s.win = sim::Flag::kClear;
    poll(s);
    sim::fast::CountHits(s, selected, poll);
    poll(s);
    sim::fast::Polls(s, poll, kShowDrawResultPolls);
    poll(s);
    if (s.win == sim::Flag::kClear) return true;
    poll(s);
    sim::fast::SortCombination(s, poll);
    sim::fast::Polls(s, poll, kShowWinningDrawPolls);
    poll(s);
    return s.hits != sim::Single{6};
  }

 public:
  const sim::ProgramState& State() const { return state_; }
  const sim::RandomGenerator& Generator() const { return generator_; }

 private:

  Trap& trap_;
  sim::ProgramState state_;
  sim::RandomGenerator generator_;
};

}  // namespace talmorven::bench
