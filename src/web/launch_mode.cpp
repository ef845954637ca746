/*
 * Turns the text of a display mode into its number or, failing that, into a complete error
 * message; the variant's alternative tells which.
 */
#include "web/launch_mode.h"

#include <charconv>
#include <string_view>

#include "base/outside_text.h"
#include "base/program_name.h"
#include "platform/display_modes.h"

namespace talmorven::web {

std::variant<std::uint8_t, std::string> LaunchMode(const char* text) {
  // Only a null pointer selects the default; an empty text is rejected below.
  if (text == nullptr) return platform::kColourTextMode;
  const std::string_view value(text);
  unsigned mode = 0;
  const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), mode);
  // Parsing stops at the first non-digit, so "3x" leaves `stop` short of the end; a sign, a
  // leading space or an overflowing number sets `error`.
  if (error == std::errc() && stop == value.data() + value.size() && !value.empty() &&
      mode < platform::kModeCount) {
    return static_cast<std::uint8_t>(mode);
  }
  return std::string(base::kMessagePrefix) + "invalid display mode '" + base::ShowOutsideText(value, true) +
         "' (a whole number from 0 to " + std::to_string(platform::kModeCount - 1) + ")";
}

}  // namespace talmorven::web
