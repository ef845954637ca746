// The values of a screen as --json writes them.
#pragma once

#include <string>

#include "sim/screen_values.h"

namespace talmorven::app {

// The values as one line of JSON, ended by a newline. Every value is a JSON
// number; the screen's values are whole numbers and are written as such.
std::string JsonLine(const sim::ScreenValues& values);

}  // namespace talmorven::app
