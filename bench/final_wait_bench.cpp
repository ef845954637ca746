// The processor share of the final wait after "THE END": the program thread's
// CPU time over wall time while no key comes, over the in-memory machine.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "support/in_memory_run.h"

namespace talmorven {
namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void FinalWaitCpuShare(benchmark::State& state) {
  constexpr auto kWait = std::chrono::milliseconds(1000);
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    testing::InMemoryRun<testing::ScriptedGenerator> run(3, testing::SixHitsAtDrawing(1));
    double cpuAtStart = 0;
    std::chrono::steady_clock::time_point wallAtStart;
    std::thread typist;
    run.view.after = [&](testing::Operation op) {
      if (op != testing::Operation::EndMessage) return;
      cpuAtStart = ThreadCpuSeconds();
      wallAtStart = std::chrono::steady_clock::now();
      typist = std::thread([&] {
        std::this_thread::sleep_for(kWait);
        run.machine.keyboard.KeyDown(30, 'a');
      });
    };
    run.Run();
    cpu += ThreadCpuSeconds() - cpuAtStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtStart).count();
    typist.join();
  }
  state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(FinalWaitCpuShare)->Iterations(2)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace talmorven
