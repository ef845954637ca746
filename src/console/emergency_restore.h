// The last-resort terminal restore for crashes: what to write and which
// modes to set back, kept where a signal handler can reach it; and the one
// write to the terminal that every other goes through, so that once a crash
// handler starts nothing but its own bytes reach the terminal.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talmorven::console {

// Remembers how to give the terminal back should the process crash: the
// saved terminal modes and a reset string (normal attributes, keypad off,
// cursor shown, alternate screen left) for `fd`, the terminal's descriptor.
// Installs the crash handlers.
void ArmEmergencyRestore(int fd, const termios& saved, std::string_view reset);
// The same for a terminal whose modes the program never changed: only the
// text (a line blanked, say) to write to `fd`.
void ArmEmergencyClear(int fd, std::string_view text);
// Forgets the restore or the clear, whichever is armed, once the terminal has
// been given back properly or the progress line blanked.
void DisarmEmergencyRestore();
// Stops every other write to the terminal and waits for one under way on
// another thread, restores the modes at once, then sends the reset string as
// far as the terminal takes it, with async-signal-safe calls only. For a
// process about to end: the terminal takes nothing from it afterwards.
void EmergencyRestore();
// Whether a restore is armed: the terminal is taken and not yet given back.
bool EmergencyArmed();

// What one write found.
enum class WriteOutcome : std::uint8_t {
  kWritten,  // some bytes went
  kNoRoom,   // poll() says the terminal takes nothing now
  kFailed,   // the descriptor failed or hung up
};
struct WriteResult {
  std::size_t written = 0;
  WriteOutcome outcome = WriteOutcome::kWritten;
};
// Whether writes to `fd` wait for room: its description was not made non-blocking.
bool WritesWait(int fd);
// Writes the first of `bytes` to `fd`: where writes wait, kWriteBound of
// them at most and only if poll() says there is room, so that the write
// never blocks. Once a crash handler has begun, the calling thread writes
// nothing and waits there for the process to end.
WriteResult WriteIfRoom(int fd, std::string_view bytes, bool waits);

// Writes `bytes` to `fd`, a descriptor of a terminal that has stopped
// taking output, without waiting: what it holds unread is dropped (frames
// nobody will see, which would hold back the bytes that end them), output
// stopped by Ctrl+S is started again, and `modes` are left in place.
// Async-signal-safe. Returns whether every byte went.
bool WriteThroughStall(int fd, const termios& modes, std::string_view bytes);

}  // namespace talmorven::console
