// The rule for frames that cannot be made for want of memory: each is
// skipped and the next one repaints, until more fail in a row than the run
// bears; then the screen cannot be shown and the run ends.
#pragma once

namespace talmorven::console {

class FailedFrames {
 public:
  // Frames in a row that may be lost before the run gives up: about half a second.
  static constexpr int kBorne = 30;

  // Counts a frame, made or lost; false once more than kBorne were lost in a row.
  bool Bear(bool made) {
    inARow_ = made ? 0 : inARow_ + 1;
    return inARow_ <= kBorne;
  }

 private:
  int inARow_ = 0;
};

}  // namespace talmorven::console
