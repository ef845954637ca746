#include "console/memory_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace talmorven::console {
namespace {

// What ncurses writes goes into the file and is read back from its start;
// the file is closed on exec and leaves no name behind, memfd or not.
TEST(MemoryFile, HoldsWhatIsWrittenClosesOnExecAndLeavesNoName) {
  const std::filesystem::path folder = std::filesystem::path(TALMORVEN_TEST_TMP) / "memory_file";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", folder.c_str(), 1);
  const int fd = MemoryFile("talmorven-test");
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  EXPECT_EQ(status.st_size, 0);
  const std::string text = "\x1b[H frame";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  std::string back(text.size(), '\0');
  ASSERT_EQ(pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_EQ(back, text);
  close(fd);
}

}  // namespace
}  // namespace talmorven::console
