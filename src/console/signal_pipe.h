// The self-pipe that stands in for signalfd where the system has none (or
// where TALMORVEN_POSIX_ONLY asks for it): a handler for each held signal
// writes its number to a pipe, and the signals are let through in the one
// thread that reads it.
#pragma once

#include <signal.h>

#include <cstddef>
#include <span>

#include "console/owned_descriptor.h"

namespace talmorven::console::signal_pipe {

// Gives each signal of `held` the handler, then unblocks them in the calling
// thread alone: those already pending come through at once. Returns the
// pipe's end to read. One pipe at a time.
OwnedDescriptor Open(const sigset_t& held);
// Blocks the signals again in the calling thread, puts back the handlers
// found and closes the pipe's end they wrote to; the end read is its
// holder's to close.
void Close();
// The signals that came since the last read, in arrival order, as many as
// `out` holds; of SIGTSTP and SIGCONT only the last, as the system keeps them.
std::size_t Read(int readEnd, std::span<int> out);

}  // namespace talmorven::console::signal_pipe
