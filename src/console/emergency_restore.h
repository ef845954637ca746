// The last-resort terminal restore for crashes: what to write and which
// modes to set back, kept where a signal handler can reach it.
#pragma once

#include <termios.h>

#include <string_view>

namespace talmorven::console {

// Remembers how to give the terminal back should the process crash: the
// saved terminal modes and a reset string (normal attributes, keypad off,
// cursor shown, alternate screen left) for standard output. Installs the
// crash handlers.
void ArmEmergencyRestore(const termios& saved, std::string_view reset);
// The same for a terminal whose modes the program never changed: only the
// text (a line blanked, say) to write to `fd`.
void ArmEmergencyClear(int fd, std::string_view text);
// Forgets the restore or the clear, whichever is armed, once the terminal has
// been given back properly or the progress line blanked.
void DisarmEmergencyRestore();
// Sends the reset string and restores the modes with async-signal-safe calls only.
void EmergencyRestore();

}  // namespace talmorven::console
