// The last-resort terminal restore for crashes: what to write and which
// modes to set back, kept where a signal handler can reach it.
#pragma once

#include <termios.h>

#include <string_view>

namespace talmorven::console {

// Remembers how to give the terminal back should the process crash or the
// terminal library end it: the saved terminal modes and a reset string
// (normal attributes, keypad off, cursor shown, alternate screen left) for
// `fd`, a non-blocking descriptor of the terminal. Installs the crash handlers.
void ArmEmergencyRestore(int fd, const termios& saved, std::string_view reset);
// The same for a terminal whose modes the program never changed: only the
// text (a line blanked, say) to write to `fd`.
void ArmEmergencyClear(int fd, std::string_view text);
// Forgets the restore or the clear, whichever is armed, once the terminal has
// been given back properly or the progress line blanked.
void DisarmEmergencyRestore();
// Restores the modes at once, then sends the reset string as far as the
// terminal takes it, with async-signal-safe calls only.
void EmergencyRestore();
// Whether a restore is armed: the terminal is taken and not yet given back.
bool EmergencyArmed();

// Writes `bytes` to `fd`, a non-blocking descriptor of a terminal that has
// stopped taking output, without waiting: what it holds unread is dropped
// (frames nobody will see, which would hold back the bytes that end them),
// output stopped by Ctrl+S is started again, and `modes` are left in place.
// Async-signal-safe. Returns whether every byte went.
bool WriteThroughStall(int fd, const termios& modes, std::string_view bytes);

}  // namespace talmorven::console
