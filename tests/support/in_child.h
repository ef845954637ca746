// A test body run in a child process of its own, for what is for good once
// done (signals held, handlers replaced), and the way such a body fails.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace talmorven::test {

// Runs `body` in a child process and returns its wait status; a stopped
// child is reported and then killed. The child leaves no core file.
inline int InChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    body();
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return status;
}

// Exits the child with a message unless `condition` holds.
inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fputs(what, stderr);
  std::_Exit(1);
}

}  // namespace talmorven::test
