// Runs a fixed number of drawings of one kind and prints the count reached
// (for "whole", the frames taken), for instruction counts under callgrind (bench/callgrind.sh):
//   talmorven_drawings plain|mask|bare|polled|whole DRAWINGS
// "whole" asks for a frame every 100,000 drawings on the program thread, in
// place of the console's clock, so that the count does not depend on time.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "drawing_loop.h"
#include "mask_loop.h"
#include "plain_loop.h"
#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "whole_run.h"

namespace {

using namespace talmorven;

constexpr std::int64_t kFrameEvery = 100'000;

// Runs the loop over `trap` and returns the count it reached.
template <class Trap>
double LoopCount(Trap& trap, std::int64_t drawings) {
  bench::DrawingLoop<Trap> loop(trap);
  loop.Run(drawings);
  return loop.State().DrawCount;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: talmorven_drawings plain|mask|bare|polled|whole DRAWINGS\n", stderr);
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::int64_t drawings = std::atoll(argv[2]);
  platform::Machine machine;
  double count = 0;
  if (kind == "plain" || kind == "mask") {
    PlainLoop loop;
    PlainStart(&loop);
    if (kind == "plain") PlainRun(&loop, drawings);
    if (kind == "mask") MaskRun(&loop, drawings);
    count = loop.count;
  } else if (kind == "bare") {
    bench::NoPolls trap;
    count = LoopCount(trap, drawings);
  } else if (kind == "polled") {
    runtime::KeyTrap keyTrap(machine.keyboard);
    sim::ExitKeyTrap& trap = keyTrap;
    count = LoopCount(trap, drawings);
  } else if (kind == "whole") {
    count = static_cast<double>(bench::RunWholeProgram(machine, drawings, kFrameEvery));
  } else {
    std::fprintf(stderr, "talmorven_drawings: unknown kind %s\n", argv[1]);
    return 2;
  }
  std::printf("%.0f\n", count);
  return 0;
}
