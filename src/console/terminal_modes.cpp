/*
 * Derives the screen's terminal modes from the saved ones and applies them to standard input under
 * job control. At start Terminal waits in AwaitForeground before it sets them;
 * SetModesInForeground changes SIGTTOU's action and mask only for the length of its call.
 */
#include "console/terminal_modes.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace talmorven::console {

termios ProgramModes(const termios& saved) {
  termios modes = saved;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  // With ISIG off Ctrl-C arrives as byte 3, and with ICRNL off above, a carriage return stays 13.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

bool SetModesInForeground(const termios& modes) {
  struct sigaction before {};
  sigaction(SIGTTOU, nullptr, &before);
  const bool ours = before.sa_handler != SIG_IGN;
  if (ours) {
    struct sigaction stops {};
    stops.sa_handler = SIG_DFL;
    sigemptyset(&stops.sa_mask);
    sigaction(SIGTTOU, &stops, nullptr);
  }
  // Let through in this thread alone: held, SIGTTOU would let the call pass.
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, SIGTTOU);
  sigset_t mask;
  pthread_sigmask(SIG_UNBLOCK, &one, &mask);
  int result = 0;
  do {
    result = tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  } while (result != 0 && errno == EINTR);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  // The action belongs to the whole process, unlike the mask, so the one found is put back.
  if (ours) sigaction(SIGTTOU, &before, nullptr);
  return result == 0;
}

void AwaitForeground() {
  // Often enough that fg seems immediate, seldom enough to cost nothing.
  constexpr timespec kLookAgain{0, 10'000'000};
  for (;;) {
    const pid_t owner = tcgetpgrp(STDIN_FILENO);
    // Without a controlling terminal the call gives -1, and waiting would never end.
    if (owner == -1 || owner == getpgrp()) return;
    nanosleep(&kLookAgain, nullptr);
  }
}

}  // namespace talmorven::console
