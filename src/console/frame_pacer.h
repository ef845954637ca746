// Chooses, once per display tick, the frame the terminal should show next.
//
// Frames normally come as snapshots the program thread takes at its next
// cursor move after a request, so that a frame never mixes two moments. When
// the program stops drawing (the final wait, or after the end) no snapshot
// comes; once a request has stayed unanswered for a few ticks with no cursor
// move, the video memory is still and is read directly.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace talmorven::console {

class FramePacer {
 public:
  // Ticks a request may stay unanswered before the display counts as still.
  static constexpr int kStillTicks = 2;

  explicit FramePacer(platform::VideoAdapter& video) : video_(video) {}

  // Returns the frame to draw now, or nullptr when it would show nothing new.
  const platform::Frame* Tick();
  // Makes the next frame count as new even if it equals the one shown.
  void Invalidate() { invalid_ = true; }

 private:
  // Takes the frame asked for, if it has come or the display is still.
  bool Receive();
  // Asks for a snapshot at the program's next cursor move.
  void Request();

  platform::VideoAdapter& video_;
  platform::Frame incoming_;
  platform::Frame shown_;
  bool invalid_ = true;
  bool outstanding_ = false;
  int waited_ = 0;
  std::uint32_t activityAtRequest_ = 0;
};

}  // namespace talmorven::console
