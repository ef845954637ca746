#include "console/input_watch.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace talmorven::console {

bool HungUp(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

bool AnnouncesInput(short revents) { return (revents & POLLIN) != 0; }

// In the terminal's raw mode a read returns what has come, at least a byte,
// once poll() announced it; 0 is end of file. EAGAIN and EINTR leave the
// bytes for the next pass.
InputStep TakeInput(int fd, short revents, std::span<std::uint8_t> out) {
  if (HungUp(revents)) return {0, true};
  if (!AnnouncesInput(revents) || out.empty()) return {};
  const ssize_t got = read(fd, out.data(), out.size());
  if (got > 0) return {static_cast<std::size_t>(got), false};
  if (got == 0) return {0, true};
  return {0, errno == EIO};
}

}  // namespace talmorven::console
