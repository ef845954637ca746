/*
 * Words a TerminalError as one line for the user, and tells whether two descriptors reach the same
 * terminal device.
 */
#include "console/terminal_refusal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/outside_text.h"
#include "base/program_name.h"

namespace talmorven::console {

std::string TerminalRefusalText(const TerminalError& error, bool utf8) {
  using Reason = UnusableType::Reason;
  std::string line(base::kMessagePrefix);
  const auto& unusable = error.Type();
  // An error without a type carries its whole reason in what(), such as "cannot start the
  // terminal: too many open files".
  if (!unusable) return line + error.what() + "\n";
  // Tested before the reason: CheckTerminalType passes an unset TERM on as an empty type, which
  // would otherwise read as terminal type ''.
  if (unusable->type.empty()) return line + "no terminal type: TERM is not set, or empty\n";
  const std::string type = "terminal type '" + base::ShowOutsideText(unusable->type, utf8) + "'";
  switch (unusable->reason) {
    case Reason::kHardCopyOrGeneric:
      return line + type + " is a hard-copy or generic type\n";
    case Reason::kNoEntry:
      return line + "cannot use " + type + ": no terminfo entry describes it\n";
    case Reason::kUnreadableEntry:
      return line + "cannot use " + type + ": cannot open its terminfo entry " + base::ShowOutsideText(unusable->file, utf8) +
             ": " + std::strerror(unusable->error) + "\n";
    case Reason::kCorruptEntry:
      return line + "cannot use " + type + ": its terminfo entry " + base::ShowOutsideText(unusable->file, utf8) +
             " is corrupt or cut short\n";
    case Reason::kUnexpandable:
      return line + "cannot use " + type + ": its terminfo entry's " + std::string(unusable->capability) + " (" +
             std::string(unusable->purpose) + ") cannot be expanded\n";
    // Leaves the switch for the return below, which for cup ends in "has no cup (cursor
    // addressing)".
    case Reason::kLacksCapability:
      break;
  }
  return line + "cannot use " + type + ": its terminfo entry has no " + std::string(unusable->capability) + " (" +
         std::string(unusable->purpose) + ")\n";
}

// False too when either descriptor is closed or no terminal. The comparison takes st_rdev, the
// device a node stands for, so two nodes for one device match.
bool SameTerminal(int input, int output) {
  struct stat in{};
  struct stat out{};
  if (isatty(input) == 0 || isatty(output) == 0 || fstat(input, &in) != 0 || fstat(output, &out) != 0) return false;
  return S_ISCHR(in.st_mode) && S_ISCHR(out.st_mode) && in.st_rdev == out.st_rdev;
}

}  // namespace talmorven::console
