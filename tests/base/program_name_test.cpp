#include "base/program_name.h"

#include <cstring>

#include <gtest/gtest.h>

namespace talmorven::base {
namespace {

// The crash and out-of-memory paths hand the joined text to write(2) and to
// C functions, so it must be whole and end in a null.
TEST(ProgramName, PrefixedJoinsAtCompileTimeAndEndsInANull) {
  constexpr std::string_view joined = Prefixed<"cannot go on: out of memory\n">();
  static_assert(joined == "talmorven: cannot go on: out of memory\n");
  EXPECT_EQ(joined.data()[joined.size()], '\0');
  EXPECT_EQ(std::strlen(joined.data()), joined.size());
  EXPECT_EQ(Prefixed<"">(), kMessagePrefix);
}

}  // namespace
}  // namespace talmorven::base
