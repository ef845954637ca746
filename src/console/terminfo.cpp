#include "console/terminfo.h"

#include <curses.h>
#include <term.h>  // setupterm; it names every capability as a macro (lines, columns...), so avoid those words here
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "console/terminal_error.h"

namespace talmorven::console {

namespace {

// The capabilities the screen cannot be drawn without, and what each does.
struct NeededCapability {
  const char* name;
  std::string_view purpose;
};
constexpr std::array<NeededCapability, 2> kNeededCapabilities{{
    {"cup", "cursor addressing"},
    {"clear", "screen clearing"},
}};

}  // namespace

std::string_view Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

void AppendWithoutPadding(std::string& out, std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value.compare(i, 2, "$<") == 0) {
      const std::size_t end = value.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += value[i];
  }
}

void CheckTerminalType() {
  const char* term = std::getenv("TERM");
  UnusableType unusable{term != nullptr ? term : "", {}, {}};
  int found = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) throw TerminalError(unusable);
  for (const NeededCapability& needed : kNeededCapabilities) {
    if (!Capability(needed.name).empty()) continue;
    unusable.capability = needed.name;
    unusable.purpose = needed.purpose;
    break;
  }
  del_curterm(cur_term);
  if (!unusable.capability.empty()) throw TerminalError(unusable);
}

std::string TypeCapability(int fd, const char* name) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return {};
  std::string value;
  AppendWithoutPadding(value, Capability(name));
  del_curterm(cur_term);
  return value;
}

}  // namespace talmorven::console
