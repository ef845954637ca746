// What the terminal type's description offers: its string capabilities, and
// whether the screen can be drawn with it at all.
#pragma once

#include <string>
#include <string_view>

namespace talmorven::console {

// A terminfo string capability of the current terminal, or empty when the entry lacks it.
std::string_view Capability(const char* name);


// The description of a terminal type, current for as long as it lives: what
// Capability and the type's strings are read from.
class LoadedDescription {
 public:
  // Loads `type`, TERM's own when empty; throws TerminalError if it cannot.
  explicit LoadedDescription(const std::string& type);
  ~LoadedDescription();
  LoadedDescription(const LoadedDescription&) = delete;
  LoadedDescription& operator=(const LoadedDescription&) = delete;
};

// Reads the terminal type's description, writing nothing, and throws a
// TerminalError saying why for a type the screen cannot be drawn with: one no
// entry describes, a hard-copy or generic one, one whose entry's file cannot
// be opened, or one whose entry lacks a capability the screen needs.
void CheckTerminalType();

// A string capability of the terminal type that TERM names, for a terminal
// the program writes to without taking it over (`fd`); empty when the type or
// the capability is unknown. Not while a Terminal exists.
std::string TypeCapability(int fd, const char* name);

}  // namespace talmorven::console
