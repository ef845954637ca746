// Small stand-ins for the driver's collaborators, for tests of the core.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "sim/interfaces.h"
#include "support/stop_run.h"

namespace talmorven::testing {

// A trap whose poll always takes the slow path, so a test can count polls or
// end the run at a chosen boundary.
class CountingTrap final : public sim::ExitKeyTrap {
 public:
  CountingTrap() { ready_.store(true); }
  void ArmExitKey(sim::ExitHandler& handler) override { handler_ = &handler; }
  sim::KeyText ReadKeyNoWait() override {
    sim::KeyText text;
    if (keys.empty()) return text;
    text.chars[0] = keys.front();
    text.length = 1;
    keys.erase(keys.begin());
    return text;
  }
  void PauseForKeys() override { ++pauses; }

  std::uint64_t polls = 0;
  std::uint64_t endAtPoll = 0;  // 0: never
  std::vector<char> keys;       // what the final wait reads, oldest first
  int pauses = 0;

 private:
  void ActOnPress() override {
    ++polls;
    if (polls == endAtPoll && handler_ != nullptr) handler_->ExitKeyHandler();
  }
  sim::ExitHandler* handler_ = nullptr;
};

// A view that records the calls it gets; `onDraw` may stop the run.
class RecordingView final : public sim::SimulationView {
 public:
  void PrepareScreen() override { calls.push_back("PrepareScreen"); }
  void ShowStartScreen(const sim::Combination& s) override {
    calls.push_back("ShowStartScreen");
    selected = s;
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& d, const sim::Tallies& t) override {
    lastCount = count;
    lastDrawn = d;
    lastTallies = t;
    ++draws;
    if (onDraw) onDraw(count, d, t);
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
    lastHits = hits;
    lastWinning = sorted;
    ++wins;
    if (onWin) onWin(hits, sorted);
  }
  void ShowEndMessage() override { calls.push_back("ShowEndMessage"); }
  void RestoreScreen() override { calls.push_back("RestoreScreen"); }

  std::vector<std::string> calls;
  sim::Combination selected{}, lastDrawn{}, lastWinning{};
  sim::Tallies lastTallies{};
  sim::Single lastCount = 0, lastHits = 0;
  std::uint64_t draws = 0, wins = 0;
  std::function<void(sim::Single, const sim::Combination&, const sim::Tallies&)> onDraw;
  std::function<void(sim::Single, const sim::Combination&)> onWin;
};

// Start and end of a run that ends by throwing, as the platform's process does.
class FakeLifecycle final : public sim::ProgramLifecycle {
 public:
  void StartProgram() override { ++starts; }
  [[noreturn]] void EndProgram() override { process.Exit(0); }
  int starts = 0;
  platform::Process process;
};

// A generator that draws the numbers of a script, then repeats its last one.
class ScriptedGenerator {
 public:
  explicit ScriptedGenerator(std::vector<int> numbers) : numbers_(std::move(numbers)) {}
  void Randomize(std::int16_t seed) { seeds.push_back(seed); }
  sim::Single NextRandom() {
    const int n = numbers_[std::min(next_++, numbers_.size() - 1)];
    return (static_cast<sim::Single>(n) - 0.5f) / 49.0f;
  }
  std::vector<int> seeds;

 private:
  std::vector<int> numbers_;
  std::size_t next_ = 0;
};

}  // namespace talmorven::testing
