// What the program driver needs from the rest of the system: the screen
// operations, the exit-key trap, and the program's start and end.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "sim/single.h"

namespace talmorven::sim {

using Combination = std::array<Single, 6>;
using Tallies = std::array<Single, 4>;  // drawings with 3, 4, 5 and 6 hits

// The screen operations of a run, in the order the driver calls them.
class SimulationView {
 public:
  virtual void PrepareScreen() = 0;
  virtual void ShowStartScreen(const Combination& selected) = 0;
  virtual void ShowDrawResult(Single drawCount, const Combination& drawn, const Tallies& tallies) = 0;
  virtual void ShowWinningDraw(Single hitCount, const Combination& sorted) = 0;
  virtual void ShowEndMessage() = 0;
  virtual void RestoreScreen() = 0;

 protected:
  ~SimulationView() = default;
};

// The text of one keystroke as the final wait reads it: empty, one character,
// or a 0 followed by a key number.
struct KeyText {
  std::array<char, 2> chars{};
  std::uint8_t length = 0;

  bool empty() const { return length == 0; }
  std::string_view view() const { return {chars.data(), length}; }
  friend bool operator==(const KeyText& a, const KeyText& b) { return a.view() == b.view(); }
};

// What the trap runs when it acts on an F1 press.
class ExitHandler {
 public:
  // Ends the run; does not return.
  [[noreturn]] virtual void ExitKeyHandler() = 0;

 protected:
  ~ExitHandler() = default;
};

// The F1 trap and keyboard reading. PollExitKey sits at every step boundary,
// about a hundred times per drawing, so it is one inlined atomic load unless
// a press is ready; everything else happens on the rare slow path.
class ExitKeyTrap {
 public:
  // Runs the bound handler (which does not return) if an F1 press is ready.
  void PollExitKey() {
    if (PressReady()) [[unlikely]] ActOnPress();
  }
  // Whether the next poll acts on a press: the poll's one load, for a caller
  // that has something to note before the poll ends the run.
  bool PressReady() const { return ready_.load(std::memory_order_acquire); }
  // Enables trapping of F1 and binds it to `handler`.
  virtual void ArmExitKey(ExitHandler& handler) = 0;
  // Returns the oldest pending keystroke, or an empty text, without waiting.
  virtual KeyText ReadKeyNoWait() = 0;
  // Gives up the processor for a short while, or until a key arrives.
  virtual void PauseForKeys() = 0;

 protected:
  ~ExitKeyTrap() = default;
  std::atomic<bool> ready_{false};

 private:
  virtual void ActOnPress() = 0;
};

// The program's start and end.
class ProgramLifecycle {
 public:
  virtual void StartProgram() = 0;
  // Ends the program with exit status 0; does not return.
  [[noreturn]] virtual void EndProgram() = 0;

 protected:
  ~ProgramLifecycle() = default;
};

}  // namespace talmorven::sim
