// The emulated PC's process control: returning to the system with a status.
//
// Ending is an exception that unwinds to whoever started the run: main() gives
// the terminal back and returns the status; a test catches it and looks.
#pragma once

namespace talmorven::platform {

// Thrown to end the run. `message` is a fixed text for a run-time error, else null.
struct ProcessExit {
  int status;
  const char* message = nullptr;
};

class Process {
 public:
  // Returns control to the system with the given exit status.
  [[noreturn]] void Exit(int status) { throw ProcessExit{status}; }
  // Ends the run because of a run-time error; `message` must outlive the run.
  [[noreturn]] void Fail(int status, const char* message) { throw ProcessExit{status, message}; }
};

}  // namespace talmorven::platform
