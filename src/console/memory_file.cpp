/*
 * Gives callers a descriptor to a file with no directory entry, by one of two bodies chosen at
 * compile time.
 */
#include "console/memory_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#if TALMORVEN_HAVE_MEMFD
#include <sys/mman.h>
#endif

namespace talmorven::console {

#if TALMORVEN_HAVE_MEMFD

int MemoryFile(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

#else

int MemoryFile(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the path would begin at the root directory.
  std::string path = (folder != nullptr && *folder != '\0') ? folder : "/tmp";
  path += std::string("/") + name + "-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return -1;
  unlink(path.c_str());
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

#endif

}  // namespace talmorven::console
