// A pipe whose ends never block and are not inherited by programs run later:
// what the self-pipe and the wake-up descriptor are made of.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/owned_descriptor.h"

namespace talmorven::console {

struct PipeEnds {
  OwnedDescriptor read;
  OwnedDescriptor write;
};

// Opens the pipe into `ends`; returns 0, or the errno of the call that
// failed, with nothing left open.
inline int OpenNonBlockingPipe(PipeEnds& ends) {
  int raw[2];
  if (pipe(raw) != 0) return errno;
  PipeEnds opened{OwnedDescriptor(raw[0]), OwnedDescriptor(raw[1])};
  for (const int fd : raw) {
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC) != 0) {
      return errno;
    }
  }
  ends = std::move(opened);
  return 0;
}

}  // namespace talmorven::console
