#include "app/terminal_refusal.h"

#include "app/outside_text.h"

namespace talmorven::app {

std::string TerminalRefusalText(const console::TerminalError& error, bool utf8) {
  std::string line = "talmorven: ";
  if (const auto& unusable = error.Type()) {
    line += "cannot use terminal type '" + ShowOutsideText(unusable->type, utf8) + "'";
    if (!unusable->capability.empty()) {
      line += ": its terminfo entry has no ";
      line += unusable->capability;
      line += " (";
      line += unusable->purpose;
      line += ")";
    }
  } else {
    line += error.what();
  }
  return line + "\n";
}

}  // namespace talmorven::app
