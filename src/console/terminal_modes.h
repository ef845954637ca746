// The terminal modes the screen runs in, made from those the program found.
#pragma once

#include <termios.h>

namespace talmorven::console {

// `saved` with every key passed on as its bytes, at once and unechoed: no
// line editing, no signal keys, no flow control, no carriage-return
// translation either way. Each read waits for one byte at most, and only
// after poll() has said one is there.
termios ProgramModes(const termios& saved);

}  // namespace talmorven::console
