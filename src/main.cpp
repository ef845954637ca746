// Entry point: wires the emulated PC, the console and the simulator together.
#include <unistd.h>

#include <cstdio>

int main() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("talmorven: needs an interactive terminal\n", stderr);
    return 1;
  }
  return 0;
}
