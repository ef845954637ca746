/*
 * Holds unsent bytes in one buffer beside a count of those written, so a partial write moves only
 * the count. Both reset together, since a stale count would make Size() wrap.
 */
#include "console/output_queue.h"

#include <unistd.h>

#include <cerrno>

namespace talmorven::console {

OutputQueue::Drain OutputQueue::WriteSome(int fd) {
  while (!Empty()) {
    const ssize_t written = write(fd, bytes_.data() + sent_, bytes_.size() - sent_);
    if (written > 0) {
      sent_ += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Drain::kBlocked;
    // A write that returns 0 also ends here, so the loop cannot spin.
    return Drain::kFailed;
  }
  // Emptied: the buffer is kept for the next frame, whose size is much the same.
  bytes_.clear();
  sent_ = 0;
  return Drain::kDone;
}

bool OutputQueue::AppendFile(int fd, std::size_t offset, std::size_t size) {
  const std::size_t start = bytes_.size();
  bytes_.resize(start + size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t part = pread(fd, bytes_.data() + start + got, size - got, static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  // Bytes read before a failure or end of file stay queued: 60 of 100 grows the queue by 60 and
  // returns false.
  bytes_.resize(start + got);
  return got == size;
}

void OutputQueue::Discard() {
  bytes_.clear();
  sent_ = 0;
}

}  // namespace talmorven::console
