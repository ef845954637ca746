// Shows the progress line of a run without a screen for as long as it is left
// running, so that an end-to-end test can look at it in a real terminal
// (narrow, resized, interrupted) whatever the speed of the run it stands for.
// The argument is the total, 0 (or none) for a search of unknown length.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "console/progress_line.h"

int main(int argc, char** argv) {
  using talmorven::console::ProgressLine;
  const std::uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : ProgressLine::kNoTotal;
  ProgressLine line(stderr, total);
  // About 16 million drawings a second, reported as the search reports them.
  for (std::uint64_t done = 1 << 14;; done += 1 << 14) {
    line.Show(done);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
