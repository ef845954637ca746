# What the system offers beyond POSIX, found by trying it, each with the
# fallback chosen where it is missing (or, for the first three, where
# TALMORVEN_POSIX_ONLY asks for it):
#   signalfd              a self-pipe written from a sigaction handler
#   eventfd               a pipe
#   prctl's timer slack   none: a timed wait may wake a little later
#   a thread's name       pthread_setname_np with two arguments (Linux,
#                         FreeBSD), with one (macOS), or no name
# The thread's name, the signals the system has and the tests' guards follow
# the system alone, so that the option keeps every test and signal.
include(CheckCXXSourceCompiles)
include(CheckFunctionExists)
# Each check's result is in the one summary line at the end of configure
# (cmake/configure_summary.cmake), not a line of its own: a probe for a
# fallback fails on purpose on most systems.
set(CMAKE_REQUIRED_QUIET ON)

option(TALMORVEN_POSIX_ONLY "Use the POSIX fallbacks for signalfd, eventfd and the timer slack even where the system has them" OFF)

check_cxx_source_compiles("
#include <signal.h>
#include <sys/signalfd.h>
int main() { sigset_t s; sigemptyset(&s); return signalfd(-1, &s, SFD_NONBLOCK | SFD_CLOEXEC); }" TALMORVEN_SYSTEM_SIGNALFD)
check_cxx_source_compiles("
#include <sys/eventfd.h>
int main() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }" TALMORVEN_SYSTEM_EVENTFD)
check_cxx_source_compiles("
#include <sys/prctl.h>
int main() { return prctl(PR_SET_TIMERSLACK, 1000UL); }" TALMORVEN_SYSTEM_TIMER_SLACK)
set(CMAKE_REQUIRED_LIBRARIES Threads::Threads)
check_cxx_source_compiles("
#include <pthread.h>
int main() { return pthread_setname_np(pthread_self(), \"console\"); }" TALMORVEN_SYSTEM_THREAD_NAME_2)
check_cxx_source_compiles("
#include <pthread.h>
int main() { return pthread_setname_np(\"console\"); }" TALMORVEN_SYSTEM_THREAD_NAME_1)
unset(CMAKE_REQUIRED_LIBRARIES)

# The pseudo-terminals of the tests: openpty in the C library, or in libutil.
check_function_exists(openpty TALMORVEN_OPENPTY_IN_LIBC)
if(NOT TALMORVEN_OPENPTY_IN_LIBC)
  find_library(TALMORVEN_UTIL_LIBRARY util)
endif()
unset(CMAKE_REQUIRED_QUIET)

set(talmorven_thread_name_arguments 0)
if(TALMORVEN_SYSTEM_THREAD_NAME_2)
  set(talmorven_thread_name_arguments 2)
elseif(TALMORVEN_SYSTEM_THREAD_NAME_1)
  set(talmorven_thread_name_arguments 1)
endif()

# 1 where the interface is used, 0 where its fallback is.
set(talmorven_system_definitions TALMORVEN_THREAD_NAME_ARGUMENTS=${talmorven_thread_name_arguments})
foreach(feature SIGNALFD EVENTFD TIMER_SLACK)
  if(TALMORVEN_SYSTEM_${feature} AND NOT TALMORVEN_POSIX_ONLY)
    list(APPEND talmorven_system_definitions TALMORVEN_HAVE_${feature}=1)
  else()
    list(APPEND talmorven_system_definitions TALMORVEN_HAVE_${feature}=0)
  endif()
endforeach()
