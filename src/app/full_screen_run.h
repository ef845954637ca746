// The full-screen run as main() starts it: the simulator over the machine a
// console shows, as fast as the machine allows or, with a rate, paced.
#pragma once

#include <cstdint>
#include <optional>

#include "app/forwarding_view.h"
#include "app/drawing_pacer.h"
#include "app/simulator.h"
#include "platform/machine.h"
#include "sim/game.h"

namespace talmorven::app {

// Stands between the driver and the screen and waits between drawings. A
// drawing is complete when the next is about to be shown, so the wait comes
// before each drawing's result but the first; if the run waits, the screen
// is first brought up to date and published as a frame, so the terminal
// shows the drawing just complete all through the wait.
class PacedView final : public ForwardingView, private BeforeWait {
 public:
  // Binds the pacer and the simulator, which exist only after this view does.
  void Attach(DrawingPacer& pacer, Simulator<>& simulator, platform::VideoAdapter& video) {
    pacer_ = &pacer;
    simulator_ = &simulator;
    video_ = &video;
  }

  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    pacer_->Wait(*this);
    ForwardingView::ShowDrawResult(count, drawn, tallies);
  }

 private:
  // Carries out the put-off writes; the cursor move that ends them takes the frame.
  void ShowScreen() override {
    video_->RequestFrame();
    simulator_->WritePending();
  }

  DrawingPacer* pacer_ = nullptr;
  Simulator<>* simulator_ = nullptr;
  platform::VideoAdapter* video_ = nullptr;
};

// The full-screen run of `game`; `rate` is the most drawings a second, 0 for
// no limit. A test may pass a clock of its own for the machine's.
class FullScreenRun {
 public:
  FullScreenRun(platform::Machine& machine, std::uint64_t rate, PaceClock* clock = nullptr,
                const sim::Game& game = {})
      : simulator_(machine, {.view = rate != 0 ? &paced_ : nullptr}, sim::RandomGenerator(), game) {
    if (rate == 0) return;
    if (clock == nullptr) clock = &clock_.emplace(machine.keyboard);
    pacer_.emplace(rate, *clock, simulator_.Trap());
    paced_.Attach(*pacer_, simulator_, machine.video);
  }
  FullScreenRun(const FullScreenRun&) = delete;
  FullScreenRun& operator=(const FullScreenRun&) = delete;

  // Runs the program to its end and returns how the process ended.
  platform::ProcessExit Run() { return simulator_.Run(); }

 private:
  PacedView paced_;
  Simulator<> simulator_;
  std::optional<MachineClock> clock_;
  std::optional<DrawingPacer> pacer_;
};

}  // namespace talmorven::app
