/*
 * Words a terminal error as one line ending in a newline, with separate texts for a missing type,
 * an undescribed type and a type whose entry lacks something.
 */
#include "app/terminal_refusal.h"

#include "app/outside_text.h"

namespace talmorven::app {

std::string TerminalRefusalText(const console::TerminalError& error, bool utf8) {
  std::string line = "talmorven: ";
  if (const auto& unusable = error.Type()) {
    if (unusable->type.empty()) return line + "no terminal type: TERM is not set, or empty\n";
    line += "cannot use terminal type '" + ShowOutsideText(unusable->type, utf8) + "'";
    // An empty capability means no entry was found, so there is nothing to name.
    if (unusable->capability.empty()) {
      line += ": no terminfo entry describes it";
    } else {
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
