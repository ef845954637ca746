// openpty(), declared where the system keeps it: <pty.h> in glibc, <util.h>
// on macOS and the other BSDs, <libutil.h> on FreeBSD; and what a test reads
// back from the master side.
#pragma once

#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<libutil.h>)
#include <libutil.h>
#else
#include <util.h>
#endif

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace talmorven::testing {

// forkpty() onto a fresh pseudo-terminal of `rows` x `columns`, the size
// the screen is laid out in: the child's pid (0 in the child, -1 on
// failure), the master side in `master`.
inline pid_t ForkOnPty(int& master, unsigned short rows = 25, unsigned short columns = 80) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  return forkpty(&master, nullptr, nullptr, &size);
}

// What the terminal at `master` got and has not been read yet: reads until
// nothing more comes for 50 ms.
inline std::string ReadAvailable(int master) {
  std::string text;
  char buffer[65536];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 50) > 0) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace talmorven::testing
