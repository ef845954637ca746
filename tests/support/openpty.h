// openpty(), declared where the system keeps it: <pty.h> in glibc, <util.h>
// on macOS and the other BSDs, <libutil.h> on FreeBSD.
#pragma once

#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<libutil.h>)
#include <libutil.h>
#else
#include <util.h>
#endif
