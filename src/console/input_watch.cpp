#include "console/input_watch.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace talmorven::console {

bool HungUp(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

bool AnnouncesInput(short revents) { return (revents & POLLIN) != 0; }

// A fresh poll() first: when nothing is readable, the reader merely swallowed
// what came. When something is, one byte is read, which does not block after
// that poll: end of file or EIO is the evidence; a byte is one that arrived
// since the reader looked, and goes back to it. One byte, so that handing it
// back keeps the order: ncurses keeps no input of its own after finding none.
DescriptorCheck CheckDescriptor(int fd) {
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, 0) <= 0) return {};
  if (HungUp(watched.revents)) return {true, std::nullopt};
  if (!AnnouncesInput(watched.revents)) return {};
  unsigned char byte = 0;
  const ssize_t got = read(fd, &byte, 1);
  if (got == 1) return {false, byte};
  if (got == 0) return {true, std::nullopt};
  return {errno == EIO, std::nullopt};
}

}  // namespace talmorven::console
