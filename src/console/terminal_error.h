// The error the console reports when the terminal cannot be used.
#pragma once

#include <stdexcept>

namespace talmorven::console {

// The terminal cannot be used (an unknown terminal type, say).
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace talmorven::console
