// The state of a run as the fast routines (sim/fast_drawing.h) hold it: in
// locals, so in registers, inside the loop.
//
// The program state is what the plain steps of a drawing hold, and a poll is
// the one place inside a drawing where it can be seen: F1 ends the run at a
// poll, in the middle of a routine. So between polls the loop stores
// nothing, and a poll whose press is ready first hands the state over
// (HandOver) to the program state as the plain steps hold it at that poll,
// then acts on the press. Only that poll pays for the hand-over; every other
// costs one load and a branch.
//
// The registers hold what the plain steps hold at every poll but those of
// CountHits: the plain steps add the hits one comparison at a time and raise
// the tally after looking at it, where the fast routine has every hit at
// once and raises the tally at the end. Each of those polls is a poll point,
// which says what the plain steps hold there.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "sim/program_state.h"
#include "sim/single.h"

namespace talmorven::sim {

// WinFlag as held in a register: unset until the first drawing, then NO (clear) or YES (set).
enum class Flag : std::uint8_t { kUnset, kClear, kSet };
inline constexpr std::array<std::string_view, 3> kFlagText{"", kNo, kYes};

struct RegisterState {
  std::array<Single, 7> drawn{};  // DrawnList; entry 0 stays 0
  Single count = 0;               // DrawCount
  Single hits = 0;                // HitCount, once the routine that sets it is past its first poll
  Tallies tally{};                // HitTally, before the raise of the drawing being counted
  Flag win = Flag::kUnset;        // WinFlag
  std::uint64_t numbers = 0;      // bit n set for each number n of the latest drawing; not program state
};

// Numbers as a mask, bit n for number n.
inline std::uint64_t MaskOf(std::span<const Single> numbers) {
  std::uint64_t mask = 0;
  for (const Single n : numbers) mask |= std::uint64_t{1} << static_cast<int>(n);
  return mask;
}
// The numbers of entries 1 to 6 of a list (entry 0 is unused) as a mask.
inline std::uint64_t MaskOf(const std::array<Single, 7>& list) { return MaskOf(std::span(list).subspan(1)); }

// The program state's part that the fast routines hold.
inline RegisterState Load(const ProgramState& s) {
  const Flag win = s.WinFlag == kYes ? Flag::kSet : s.WinFlag == kNo ? Flag::kClear : Flag::kUnset;
  return {s.DrawnList, s.DrawCount, s.HitCount, s.HitTally, win, MaskOf(s.DrawnList)};
}

// Writes what the fast routines hold into the program state, as held.
inline void Store(const RegisterState& held, ProgramState& s) {
  s.DrawnList = held.drawn;
  s.DrawCount = held.count;
  s.HitCount = held.hits;
  s.HitTally = held.tally;
  s.WinFlag = kFlagText[static_cast<int>(held.win)];
}

// What the plain steps hold at a poll of CountHits, in the two values the
// fast routine works out at once.
struct PollPoint {
  std::int8_t comparisons;  // comparisons made so far, each adding its hit; -1: the hit count as held
  std::int8_t tallyBelow;   // 3 <= hits < this: the tally is raised already; 0: as held
};

// Any poll but those below: everything as held.
inline constexpr int kAsHeld = 0;
// CountHits' poll before comparison `inner` of drawn entry `outer`; inner 0
// is the poll before the row. The comparisons of the rows before, and those
// before `inner` in this row, are made: the hit count holds their hits.
constexpr int ComparisonPoint(int outer, int inner) { return 1 + 7 * (outer - 1) + inner; }
// CountHits' poll before the tally for `hits` hits is looked at: the hit
// count is whole, and the tally of a count below `hits` is raised already.
constexpr int TallyPoint(int hits) { return ComparisonPoint(6, 6) + hits - 2; }

// The one table of poll points, indexed as above.
inline constexpr auto kPollPoints = [] {
  std::array<PollPoint, TallyPoint(6) + 1> points{};
  points[kAsHeld] = {-1, 0};
  for (int outer = 1; outer <= 6; ++outer) {
    points[ComparisonPoint(outer, 0)] = {static_cast<std::int8_t>(6 * (outer - 1)), 0};
    for (int inner = 1; inner <= 6; ++inner) {
      points[ComparisonPoint(outer, inner)] = {static_cast<std::int8_t>(6 * (outer - 1) + inner - 1), 0};
    }
  }
  for (int hits = 3; hits <= 6; ++hits) points[TallyPoint(hits)] = {-1, static_cast<std::int8_t>(hits)};
  return points;
}();

// The hits among the first `comparisons` of CountHits' 36, in its order.
inline Single HitsAmong(const ProgramState& s, int comparisons) {
  Single hits = 0;
  for (int done = 0; done < comparisons; ++done) {
    if (s.DrawnList[1 + done / 6] == s.SelectedList[1 + done % 6]) hits = hits + Single{1};
  }
  return hits;
}

// Writes the state into the program state as the plain steps hold it at poll `point`.
inline void HandOver(const RegisterState& held, int point, ProgramState& s) {
  Store(held, s);
  const PollPoint at = kPollPoints[point];
  if (at.comparisons >= 0) s.HitCount = HitsAmong(s, at.comparisons);
  const int hits = static_cast<int>(s.HitCount);
  if (hits >= 3 && hits < at.tallyBelow) s.HitTally[hits - 3] = s.HitTally[hits - 3] + Single{1};
}

// The fast routines' poll: one load and a branch that is never taken unless
// a press is ready; then the cold path hands the state over and polls the trap.
template <class Trap>
class RegisterPoll {
 public:
  RegisterPoll(Trap& trap, ProgramState& state) : trap_(&trap), state_(&state) {}

  [[gnu::always_inline]] void operator()(const RegisterState& held, int point = kAsHeld) const {
    if (trap_->PressReady()) [[unlikely]] Act(*trap_, *state_, held, point);
  }

 private:
  // Handed the state by value, so that the loop never stores it on the way.
  [[gnu::cold, gnu::noinline]] static void Act(Trap& trap, ProgramState& state, RegisterState held, int point) {
    HandOver(held, point, state);
    trap.PollExitKey();
  }

  Trap* trap_;
  ProgramState* state_;
};

}  // namespace talmorven::sim
