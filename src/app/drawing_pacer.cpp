#include "app/drawing_pacer.h"

#if TALMORVEN_HAVE_TIMER_SLACK
#include <sys/prctl.h>
#endif

#include <thread>

namespace talmorven::app {

void DrawingPacer::WaitForGroup(BeforeWait& before) {
  // One reading of the clock a group when no wait is due: at a high rate
  // the clock is most of what pacing costs.
  const PaceClock::TimePoint now = clock_.Now();
  if (last_ && now < *last_ + period_ && !trap_.PressReady()) {
    before.ShowScreen();
    WaitOut(*last_ + period_);
    last_ = clock_.Now();
    return;
  }
  last_ = now;
}

// The key events are counted before the exit key is looked at: a press
// between the look and the wait then ends the wait at once.
void DrawingPacer::WaitOut(PaceClock::TimePoint due) {
  for (;;) {
    const std::uint64_t seen = clock_.KeyEvents();
    if (trap_.PressReady() || clock_.Now() >= due) return;
    clock_.WaitUntil(due, seen);
  }
}

// A timed wait wakes up to the thread's timer slack late (50 us unless
// set), which would cost a high rate most of its drawings: the slack is set
// to a microsecond, the wait ends this long before the time due, and the
// rest goes by in short yields. Where the slack cannot be set, the wait
// ends earlier by the default slack as well.
#if TALMORVEN_HAVE_TIMER_SLACK
constexpr PaceClock::Duration kYieldFor = std::chrono::microseconds(50);
constexpr unsigned long kTimerSlackNs = 1000;
#else
constexpr PaceClock::Duration kYieldFor = std::chrono::microseconds(100);
#endif

MachineClock::MachineClock(platform::Keyboard& keyboard) : keyboard_(keyboard) {
#if TALMORVEN_HAVE_TIMER_SLACK
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);  // for the calling thread, the one that waits
#endif
}

void MachineClock::WaitUntil(TimePoint due, std::uint64_t seen) {
  const Duration left = due - Now();
  if (left > kYieldFor) {
    keyboard_.WaitForActivity(seen, left - kYieldFor);
  } else {
    std::this_thread::yield();
  }
}

}  // namespace talmorven::app
