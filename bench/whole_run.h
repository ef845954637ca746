// The whole program over an in-memory machine, stopped after a fixed number
// of drawings through the simulator's view seam.
#pragma once

#include <cstdint>

#include "app/simulator.h"
#include "platform/machine.h"
#include "sim/interfaces.h"
#include "support/stop_run.h"

namespace talmorven::bench {

using testing::StopRun;

// Forwards every operation to the simulator's screen and throws StopRun after
// `limit` drawings have been shown. With `frameEvery` above 0 it also asks
// for a frame every that many drawings and takes it, on the program thread.
class StoppingView final : public app::ForwardingView {
 public:
  StoppingView(platform::VideoAdapter& video, std::int64_t limit, std::int64_t frameEvery = 0)
      : video_(video), limit_(limit), frameEvery_(frameEvery) {}

  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    const bool frame = frameEvery_ > 0 && ++sinceFrame_ == frameEvery_;
    if (frame) video_.RequestFrame();
    ForwardingView::ShowDrawResult(count, drawn, tallies);
    if (frame) {
      sinceFrame_ = 0;
      if (video_.TakeFrame(frame_)) ++frames;
    }
    if (++draws_ == limit_) throw StopRun{};
  }
  std::int64_t frames = 0;

 private:
  platform::VideoAdapter& video_;
  std::int64_t limit_;
  std::int64_t frameEvery_;
  std::int64_t draws_ = 0;
  std::int64_t sinceFrame_ = 0;
  platform::Frame frame_;
};

// Runs the whole program over `machine` for `drawings` drawings; returns the frames the view took.
inline std::int64_t RunWholeProgram(platform::Machine& machine, std::int64_t drawings, std::int64_t frameEvery = 0) {
  StoppingView view(machine.video, drawings, frameEvery);
  app::Simulator<> simulator(machine, {.view = &view});
  try {
    simulator.Run();
  } catch (const StopRun&) {
  }
  return view.frames;
}

}  // namespace talmorven::bench
