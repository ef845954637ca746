// A pipe whose ends never block and are not inherited by programs run later:
// what the self-pipe and the wake-up descriptor are made of.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace talmorven::console {

// Opens the pipe into `ends` (read end first); returns 0, or the errno of
// the call that failed, with nothing left open.
inline int OpenNonBlockingPipe(int (&ends)[2]) {
  if (pipe(ends) != 0) return errno;
  for (const int fd : ends) {
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC) != 0) {
      const int error = errno;
      close(ends[0]);
      close(ends[1]);
      return error;
    }
  }
  return 0;
}

}  // namespace talmorven::console
