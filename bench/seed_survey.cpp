// The survey of every seed: for each of the 65,536, the cycle search that
// --drawings makes, on as many threads as asked. Prints how many runs end by
// themselves (six hits), the earliest and the latest such end, and the seed
// whose search goes through the most drawings, which the benchmark times.
//   talmorven_seed_survey [THREADS]
//   talmorven_seed_survey --searched SEED    the drawings one seed's search goes through
//   talmorven_seed_survey --peak PROGRAM ARG...   the peak resident KiB of one run of PROGRAM, its output dropped
// A process started from this small one carries little of it into its own
// peak, as one started from the benchmark's Python would.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/cycle.h"
#include "sim/game.h"
#include "sim/random_generator.h"
#include "support/cycle_probe.h"

namespace {

using namespace talmorven;

constexpr int kSeeds = 1 << 16;
constexpr int kLowestSeed = -32768;

// What one seed's search found.
struct Found {
  std::uint64_t searched = 0;
  std::uint64_t endsAt = 0;  // 0: the run never ends by itself
};

Found Search(int seed) {
  const sim::Game game{.seed = static_cast<std::int16_t>(seed), .selected = std::nullopt};
  const sim::DrawingCycle<sim::RandomGenerator> cycle(sim::RandomGenerator(), game, [](std::uint64_t) {});
  return {testing::CycleProbe::Searched(cycle), cycle.EndsAt().value_or(0)};
}

// Runs `argv` to its end; returns its peak resident memory in KiB, or -1 if it failed.
long PeakOf(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--peak") {
    const long peak = PeakOf(argv + 2);
    std::printf("%ld\n", peak);
    return peak < 0 ? 1 : 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--searched") {
    std::printf("%llu\n", static_cast<unsigned long long>(Search(std::atoi(argv[2])).searched));
    return 0;
  }
  const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
  std::vector<Found> found(kSeeds);
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i; (i = next.fetch_add(1)) < kSeeds;) found[i] = Search(kLowestSeed + i);
    });
  }
  for (std::thread& worker : workers) worker.join();
  int ending = 0, earliest = -1, latest = -1, longest = 0;
  for (int i = 0; i < kSeeds; ++i) {
    if (found[i].searched > found[longest].searched) longest = i;
    if (found[i].endsAt == 0) continue;
    ++ending;
    if (earliest < 0 || found[i].endsAt < found[earliest].endsAt) earliest = i;
    if (latest < 0 || found[i].endsAt > found[latest].endsAt) latest = i;
  }
  std::printf("seeds whose run ends by itself: %d of %d\n", ending, kSeeds);
  if (ending > 0) {
    std::printf("earliest end: seed %d at drawing %llu\n", kLowestSeed + earliest,
                static_cast<unsigned long long>(found[earliest].endsAt));
    std::printf("latest end: seed %d at drawing %llu\n", kLowestSeed + latest,
                static_cast<unsigned long long>(found[latest].endsAt));
  }
  std::printf("longest search: seed %d, %llu drawings\n", kLowestSeed + longest,
              static_cast<unsigned long long>(found[longest].searched));
  for (int i = 0; i < kSeeds; ++i) {
    if (found[i].endsAt != 0) {
      std::printf("ends: seed %d at drawing %llu\n", kLowestSeed + i, static_cast<unsigned long long>(found[i].endsAt));
    }
  }
  return 0;
}
