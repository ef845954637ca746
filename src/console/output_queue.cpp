#include "console/output_queue.h"

#include "console/emergency_restore.h"

namespace talmorven::console {

OutputQueue::Drain OutputQueue::WriteSome(int fd) {
  const bool waits = WritesWait(fd);
  while (!Empty()) {
    const WriteResult result = WriteIfRoom(fd, std::string_view(bytes_).substr(sent_), waits);
    if (result.written > 0) {
      sent_ += result.written;
      continue;
    }
    if (result.outcome == WriteOutcome::kNoRoom) return Drain::kBlocked;
    return Drain::kFailed;
  }
  // Emptied: the buffer is kept for the next frame, whose size is much the same.
  bytes_.clear();
  sent_ = 0;
  return Drain::kDone;
}

void OutputQueue::CutBack(std::size_t end) {
  if (end >= sent_ && end < bytes_.size()) bytes_.resize(end);
}

void OutputQueue::Discard() {
  bytes_.clear();
  sent_ = 0;
}

}  // namespace talmorven::console
