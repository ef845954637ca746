// The values of a screen as --json writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/screen_values.h"

namespace talmorven::app {

// The values as one line of JSON, ended by a newline, with the drawing whose
// six hits end the run, or null if none does. Every value is a JSON number;
// the screen's values are whole numbers and are written as such.
std::string JsonLine(const sim::ScreenValues& values, std::optional<std::uint64_t> endsAt);

}  // namespace talmorven::app
