#include "console/wake_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "console/nonblocking_pipe.h"
#include "console/terminal_error.h"
#if TALMORVEN_HAVE_EVENTFD
#include <sys/eventfd.h>
#endif

namespace talmorven::console {

#if TALMORVEN_HAVE_EVENTFD
// One eventfd, read and written alike.
WakeFd::WakeFd() : read_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!read_.Valid()) throw CannotStart(errno);
}

void WakeFd::Wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(read_.Get(), &one, sizeof one);
}
#else
// A pipe: the byte written is never read, the poll only sees it is there.
WakeFd::WakeFd() {
  PipeEnds ends;
  if (const int error = OpenNonBlockingPipe(ends)) throw CannotStart(error);
  read_ = std::move(ends.read);
  write_ = std::move(ends.write);
}

void WakeFd::Wake() const {
  const char one = 1;
  [[maybe_unused]] const ssize_t written = write(write_.Get(), &one, 1);
}
#endif

}  // namespace talmorven::console
