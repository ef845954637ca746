// The terminal modes the screen runs in, made from those the program found.
#pragma once

#include <termios.h>

namespace talmorven::console {

// `saved` with every key passed on as its bytes, at once and unechoed: no
// line editing, no signal keys, no flow control, no carriage-return
// translation either way. Each read waits for one byte at most, and only
// after poll() has said one is there.
termios ProgramModes(const termios& saved);

// Sets `modes` at once, as a job in the foreground may: from the background
// the process is stopped by the kernel's SIGTTOU, as it checks the job's
// group in the same step, until the shell brings it to the foreground and
// the call goes on. A check of our own before the call would race with
// `fg`. Where SIGTTOU was ignored at launch, the modes are set regardless.
// Returns whether they were set.
bool SetModesInForeground(const termios& modes);

// Returns once the process's group owns the terminal, or the terminal has no
// owner to ask about. Started in the background (`talmorven &`, or `& fg`
// before the shell has handed the terminal over), the start waits here
// without stopping: a stop by SIGTTOU can come after the shell's SIGCONT,
// the kernel deciding on it before the shell's fg and sending it after,
// and then nothing continues the process.
void AwaitForeground();

}  // namespace talmorven::console
