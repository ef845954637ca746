// When the display's next tick is due: one period after the last, or, when
// the console fell behind (the process stopped, the terminal blocked), one
// period from now: a late console skips ticks, never catches up in a burst.
#pragma once

#include <chrono>

namespace talmorven::console {

template <class Clock>
class FrameDeadline {
 public:
  using TimePoint = typename Clock::time_point;
  using Duration = typename Clock::duration;

  FrameDeadline(TimePoint start, Duration period) : next_(start), period_(period) {}

  TimePoint Next() const { return next_; }

  // Whether a tick is due at `now`; if so, sets the one after it.
  bool TakeTick(TimePoint now) {
    if (now < next_) return false;
    next_ += period_;
    if (next_ < now) next_ = now + period_;
    return true;
  }

 private:
  TimePoint next_;
  Duration period_;
};

}  // namespace talmorven::console
