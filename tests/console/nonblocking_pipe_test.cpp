/*
 * Checks the flags on both ends of the pipe, then makes its creation fail by lowering the
 * process's descriptor limit, to see that the error is returned and no descriptor leaks.
 */
#include "console/nonblocking_pipe.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace talmorven::console {
namespace {

TEST(NonBlockingPipe, BothEndsNeverBlockAndCloseOnExec) {
  PipeEnds ends;
  ASSERT_EQ(OpenNonBlockingPipe(ends), 0);
  for (const int fd : {ends.read.Get(), ends.write.Get()}) {
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << fd;
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << fd;
  }
}

TEST(NonBlockingPipe, NoDescriptorsLeftIsTheErrorAndNothingStaysOpen) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Room for one descriptor above the lowest free one: pipe() needs two.
  const int lowest = dup(0);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  PipeEnds ends;
  const int error = OpenNonBlockingPipe(ends);
  // Restored before the expectations, so that later tests get their descriptors back. Only the
  // soft limit was lowered, so it may be raised again.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(error, EMFILE);
  EXPECT_FALSE(ends.read.Valid() || ends.write.Valid());
  // dup takes the lowest free number, so a leaked descriptor would push this one higher.
  const int next = dup(0);
  EXPECT_EQ(next, lowest) << "a descriptor was left open";
  close(next);
}

}  // namespace
}  // namespace talmorven::console
