// A file that lives in memory alone, for output that must never block: a
// memfd, or where there is none (or TALMORVEN_POSIX_ONLY asks for it) a
// temporary file unlinked as soon as it is made.
#pragma once

namespace talmorven::console {

// A new, empty such file, closed on exec; -1 with errno set if none can be had.
int MemoryFile(const char* name);

}  // namespace talmorven::console
