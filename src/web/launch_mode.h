// The display mode a page's run is launched in, read from the address: the
// command line has no such option, so the page takes it itself.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace talmorven::web {

// The mode `text` names, 0 to 7, digits alone; null (no mode given) is the
// usual colour text mode. Otherwise the line that says what is wrong.
std::variant<std::uint8_t, std::string> LaunchMode(const char* text);

}  // namespace talmorven::web
