// Signals on the console side: the ones the console thread takes through a
// signalfd, and the last-resort terminal restore for crashes.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

namespace talmorven::console {

// Blocks the console's signals in the calling thread, and so in every thread
// it starts afterwards, and gives those still at their default a handler of
// our own so that ncurses installs none. Signals ignored at launch stay
// ignored. Call before any thread starts.
void BlockConsoleSignals();

// The blocked signals, readable as a file descriptor for poll().
class SignalFd {
 public:
  SignalFd();
  ~SignalFd();
  SignalFd(const SignalFd&) = delete;
  SignalFd& operator=(const SignalFd&) = delete;

  int Descriptor() const { return fd_; }
  // The next pending signal's number, if any.
  std::optional<int> Take();

 private:
  int fd_;
};

// Remembers how to give the terminal back should the process crash: the
// saved terminal modes and a reset string (normal attributes, keypad off,
// cursor shown, alternate screen left). Installs the crash handlers.
void ArmEmergencyRestore(const termios& saved, std::string_view reset);
// Forgets it, once the terminal has been given back properly.
void DisarmEmergencyRestore();
// Sends the reset string and restores the modes with async-signal-safe calls only.
void EmergencyRestore();

}  // namespace talmorven::console
