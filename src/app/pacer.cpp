#include "app/pacer.h"

#include <thread>

namespace talmorven::app {

void Pacer::Wait(BeforeWait& before) {
  if (last_ && !trap_.PressReady()) {
    const PaceClock::TimePoint due = *last_ + period_;
    if (clock_.Now() < due) {
      before.ShowScreen();
      WaitOut(due);
    }
  }
  last_ = clock_.Now();
}

// The key events are counted before the exit key is looked at: a press
// between the look and the wait then ends the wait at once.
void Pacer::WaitOut(PaceClock::TimePoint due) {
  for (;;) {
    const std::uint64_t seen = clock_.KeyEvents();
    if (trap_.PressReady() || clock_.Now() >= due) return;
    clock_.WaitUntil(due, seen);
  }
}

// A timed wait on this system oversleeps by tens of microseconds, which
// would cost a high rate most of its drawings: it ends this long before the
// time due, and the rest goes by in short yields.
constexpr PaceClock::Duration kYieldFor = std::chrono::microseconds(200);

void MachineClock::WaitUntil(TimePoint due, std::uint64_t seen) {
  const Duration left = due - Now();
  if (left > kYieldFor) {
    keyboard_.WaitForActivity(seen, left - kYieldFor);
  } else {
    std::this_thread::yield();
  }
}

}  // namespace talmorven::app
