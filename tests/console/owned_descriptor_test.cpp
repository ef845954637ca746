/*
 * Checks that a descriptor has one owner at a time, by asking the kernel whether its number is
 * still open after each move, assignment, release and end of scope.
 */
#include "console/owned_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace talmorven::console {
namespace {

// F_GETFD changes nothing, and EBADF alone counts as closed: any other failure still reads as
// open.
bool Open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(OwnedDescriptor, ClosesWhatItHoldsOnceWhereverItMovedAndNothingElse) {
  const int first = dup(STDERR_FILENO);
  ASSERT_GE(first, 0);
  {
    OwnedDescriptor held(first);
    const OwnedDescriptor moved(std::move(held));
    EXPECT_FALSE(held.Valid());
    EXPECT_EQ(moved.Get(), first);
  }
  EXPECT_FALSE(Open(first)) << "left open by the holder it moved to";

  // Both are open at once, so their numbers differ and the checks can tell which one was closed.
  const int kept = dup(STDERR_FILENO);
  const int replaced = dup(STDERR_FILENO);
  {
    OwnedDescriptor from(kept);
    OwnedDescriptor to(replaced);
    to = std::move(from);
    EXPECT_FALSE(Open(replaced)) << "the one moved over was not closed";
    EXPECT_TRUE(Open(kept)) << "closed by the holder moved from";
  }
  EXPECT_FALSE(Open(kept));

  int given = -1;
  {
    OwnedDescriptor held(dup(STDERR_FILENO));
    given = held.Release();
    EXPECT_FALSE(held.Valid());
  }
  EXPECT_TRUE(Open(given)) << "closed after it was given up";
  close(given);

  const OwnedDescriptor none(-1);  // a failed open's result
  EXPECT_FALSE(none.Valid());
}

}  // namespace
}  // namespace talmorven::console
