// The error the console reports when the terminal cannot be used.
#pragma once

#include <cctype>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace talmorven::console {

// A terminal type the console cannot drive: the type as TERM gives it (outside
// text, to be shown escaped) and why.
struct UnusableType {
  enum class Reason {
    kNoEntry,            // no terminfo entry describes it
    kHardCopyOrGeneric,  // its entry is a printer's, or too general to draw with
    kUnreadableEntry,    // its entry's file is there but cannot be opened
    kCorruptEntry,       // its entry's file is empty, cut short or no compiled entry
    kLacksCapability,    // its entry lacks a capability the screen needs
    kUnexpandable,       // its entry has it, in a form the program cannot expand (text parameters)
  };
  std::string type;
  Reason reason = Reason::kNoEntry;
  std::string_view capability;  // kLacksCapability, kUnexpandable: the terminfo name and what it does
  std::string_view purpose;
  std::string file;  // kUnreadableEntry, kCorruptEntry: the entry's file; the system's errno
  int error = 0;
};

// The terminal cannot be used: a type it cannot drive, or another reason,
// which what() gives.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit TerminalError(UnusableType type) : std::runtime_error("unusable terminal type"), type_(std::move(type)) {}

  // The terminal type at fault, if that is the reason.
  const std::optional<UnusableType>& Type() const { return type_; }

 private:
  std::optional<UnusableType> type_;
};

// The terminal (or `what` else) could not be started for want of a resource
// (a descriptor, memory, a thread): "cannot start the terminal: too many open files".
inline TerminalError CannotStart(int error, std::string_view what = "the terminal") {
  std::string reason = std::strerror(error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return TerminalError("cannot start " + std::string(what) + ": " + reason);
}

}  // namespace talmorven::console
