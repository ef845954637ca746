// What the program says when the console cannot use the terminal.
#pragma once

#include <string>

#include "console/terminal_error.h"

namespace talmorven::console {

// The line for standard error, the terminal type shown as outside text for a
// locale whose codeset is UTF-8 or not (`utf8`).
std::string TerminalRefusalText(const TerminalError& error, bool utf8);

// Whether descriptors `input` and `output` are one and the same terminal device.
bool SameTerminal(int input, int output);

}  // namespace talmorven::console
