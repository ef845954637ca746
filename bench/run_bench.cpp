// Drawings per second of the whole program over the in-memory machine, with
// a second thread asking for a frame at the console's rate, so that work the
// screen puts off until a frame is asked for is counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/machine.h"
#include "whole_run.h"

namespace talmorven::bench {
namespace {

constexpr std::int64_t kDrawings = 1'000'000;
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);

// Asks for a frame and takes it once a period, as the console does, until destroyed.
class FrameTaker {
 public:
  explicit FrameTaker(platform::VideoAdapter& video) : thread_([this, &video] { Run(video); }) {}
  FrameTaker(const FrameTaker&) = delete;
  FrameTaker& operator=(const FrameTaker&) = delete;
  ~FrameTaker() {
    stop_.store(true);
    thread_.join();
  }
  std::int64_t Frames() const { return frames_.load(); }

 private:
  void Run(platform::VideoAdapter& video) {
    platform::Frame frame;
    auto next = std::chrono::steady_clock::now();
    while (!stop_.load()) {
      if (video.TakeFrame(frame)) frames_.fetch_add(1);
      video.RequestFrame();
      next += kFramePeriod;
      std::this_thread::sleep_until(next);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> frames_{0};
  std::thread thread_;
};

// (b) The real driver, trap and screen, timed from the start of the run to the last drawing.
void WholeProgram(benchmark::State& state) {
  std::int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    platform::Machine machine;
    FrameTaker taker(machine.video);
    const auto start = std::chrono::steady_clock::now();
    RunWholeProgram(machine, kDrawings);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    frames += taker.Frames();
    benchmark::DoNotOptimize(machine.video.ReadCell({10, 9}));
  }
  state.SetItemsProcessed(state.iterations() * kDrawings);
  state.counters["frames_per_second"] = static_cast<double>(frames) / seconds;
}
BENCHMARK(WholeProgram)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace talmorven::bench
