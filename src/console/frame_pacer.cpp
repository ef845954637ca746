/*
 * Keeps one snapshot request pending and hands out a frame only when it differs or was
 * invalidated.
 */
#include "console/frame_pacer.h"

namespace talmorven::console {

const platform::Frame* FramePacer::Tick() {
  const bool received = Receive();
  if (!outstanding_) Request();
  if (!received || (!invalid_ && incoming_ == shown_)) return nullptr;
  shown_ = incoming_;
  invalid_ = false;
  return &shown_;
}

bool FramePacer::Receive() {
  if (video_.TakeFrame(incoming_)) {
    outstanding_ = false;
    return true;
  }
  // After a request, the first empty tick makes waited_ 1 and returns; the second reaches the
  // activity check.
  if (!outstanding_ || ++waited_ < kStillTicks) return false;
  if (video_.Activity() != activityAtRequest_) {
    // Drawing goes on; the snapshot is on its way.
    activityAtRequest_ = video_.Activity();
    waited_ = 0;
    return false;
  }
  incoming_ = video_.Capture();
  outstanding_ = false;
  return true;
}

void FramePacer::Request() {
  // Read before requesting, so a cursor move in between still counts as activity.
  activityAtRequest_ = video_.Activity();
  video_.RequestFrame();
  outstanding_ = true;
  waited_ = 0;
}

}  // namespace talmorven::console
