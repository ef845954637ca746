#include "console/terminfo.h"

#include <curses.h>
#include <term.h>  // setupterm; it names every capability as a macro (lines, columns...), so avoid those words here
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "console/owned_descriptor.h"
#include "console/padding.h"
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

// Where ncurses looks for entries after TERMINFO, ~/.terminfo and TERMINFO_DIRS.
constexpr std::array<const char*, 3> kSystemDirectories{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
// What an empty element of TERMINFO_DIRS stands for.
constexpr const char* kDefaultDirectory = "/usr/share/terminfo";

// The flags of a compiled entry that make ncurses refuse it: generic (gn) and
// hard-copy (hc), by their place among the booleans.
constexpr std::array<std::size_t, 2> kRefusedFlags{6, 7};
// The magic numbers of the compiled format, 16- and 32-bit numbers.
constexpr std::array<unsigned, 2> kEntryMagic{0432, 01036};
constexpr std::size_t kEntryHeader = 12;

// The file of a type's entry that ncurses would read: its path, errno if it
// cannot be opened, and its first bytes if it can.
struct EntryFile {
  std::string path;
  int error = 0;
  std::string head;
  std::size_t size = 0;
};

// The directories searched for entries, in ncurses' order.
std::vector<std::string> EntryDirectories() {
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    directories.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
    for (std::string_view rest = list;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view directory = rest.substr(0, colon);
      directories.emplace_back(directory.empty() ? kDefaultDirectory : directory);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  directories.insert(directories.end(), kSystemDirectories.begin(), kSystemDirectories.end());
  return directories;
}

// Opens the file at `path` and reads its first bytes.
EntryFile ReadEntryFile(std::string path) {
  EntryFile file{std::move(path), 0, {}};
  const OwnedDescriptor fd(open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    file.error = errno;
    return file;
  }
  std::array<char, 4096> bytes{};
  const ssize_t got = read(fd.Get(), bytes.data(), bytes.size());
  if (got > 0) file.head.assign(bytes.data(), static_cast<std::size_t>(got));
  struct stat status{};
  if (fstat(fd.Get(), &status) == 0 && status.st_size > 0) file.size = static_cast<std::size_t>(status.st_size);
  return file;
}

// The first file among the directories that holds the entry of `type`, as
// ncurses finds it (by first letter, or its code in hex); none if there is none.
std::optional<EntryFile> FindEntryFile(const std::string& type) {
  if (type.empty() || type.find('/') != std::string::npos) return std::nullopt;
  constexpr std::string_view kHex = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(type[0]);
  const std::array<std::string, 2> subdirectories{std::string(1, type[0]),
                                                  std::string{kHex[first >> 4], kHex[first & 0xF]}};
  for (const std::string& directory : EntryDirectories()) {
    for (const std::string& subdirectory : subdirectories) {
      std::string path = directory + "/" + subdirectory + "/" + type;
      struct stat status{};
      if (stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)) continue;
      return ReadEntryFile(std::move(path));
    }
  }
  return std::nullopt;
}

// A little-endian 16-bit number of a compiled entry's header.
unsigned HeaderNumber(std::string_view head, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(head[at])) |
         static_cast<unsigned>(static_cast<unsigned char>(head[at + 1])) << 8;
}

// Whether a compiled entry's first bytes set the generic or the hard-copy flag.
bool HardCopyOrGeneric(std::string_view head) {
  const auto number = [head](std::size_t at) { return HeaderNumber(head, at); };
  if (head.size() < kEntryHeader) return false;
  if (std::find(kEntryMagic.begin(), kEntryMagic.end(), number(0)) == kEntryMagic.end()) return false;
  const std::size_t booleans = kEntryHeader + number(2);
  const std::size_t count = number(4);
  for (const std::size_t flag : kRefusedFlags) {
    if (flag < count && booleans + flag < head.size() && head[booleans + flag] == 1) return true;
  }
  return false;
}

// Whether a file of `size` bytes starting with `head` holds a whole compiled
// entry: the magic number, then sections as long as the header says.
bool WholeEntry(std::string_view head, std::size_t size) {
  if (head.size() < kEntryHeader) return false;
  const unsigned magic = HeaderNumber(head, 0);
  if (std::find(kEntryMagic.begin(), kEntryMagic.end(), magic) == kEntryMagic.end()) return false;
  const std::size_t numberBytes = magic == kEntryMagic[0] ? 2 : 4;
  std::size_t needed = kEntryHeader + HeaderNumber(head, 2) + HeaderNumber(head, 4);
  needed += needed % 2;  // the numbers start on an even byte
  needed += HeaderNumber(head, 6) * numberBytes + HeaderNumber(head, 8) * 2 + HeaderNumber(head, 10);
  return needed <= size;
}

// Why ncurses refused `type`, from what setupterm said (`found`) and the entry's file.
UnusableType Refused(std::string type, int found) {
  using Reason = UnusableType::Reason;
  UnusableType unusable{std::move(type), Reason::kNoEntry, {}, {}, {}, 0};
  if (found == 1) {  // setupterm's answer for a hard-copy type
    unusable.reason = Reason::kHardCopyOrGeneric;
    return unusable;
  }
  std::optional<EntryFile> file = FindEntryFile(unusable.type);
  if (!file) return unusable;
  if (file->error != 0) {
    unusable.reason = Reason::kUnreadableEntry;
    unusable.file = std::move(file->path);
    unusable.error = file->error;
  } else if (!WholeEntry(file->head, file->size)) {
    unusable.reason = Reason::kCorruptEntry;
    unusable.file = std::move(file->path);
  } else if (HardCopyOrGeneric(file->head)) {
    unusable.reason = Reason::kHardCopyOrGeneric;
  }
  return unusable;
}

}  // namespace

std::string_view Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

LoadedDescription::LoadedDescription(const std::string& type) {
  int found = 0;
  if (setupterm(type.empty() ? nullptr : type.c_str(), STDOUT_FILENO, &found) != OK) {
    throw TerminalError("cannot start the terminal: its type's description cannot be read");
  }
}

LoadedDescription::~LoadedDescription() { del_curterm(cur_term); }

void CheckTerminalType() {
  const char* term = std::getenv("TERM");
  int found = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) {
    // A hard-copy type is refused with its description read and kept.
    if (cur_term != nullptr) del_curterm(cur_term);
    throw TerminalError(Refused(term != nullptr ? term : "", found));
  }
  UnusableType unusable{term != nullptr ? term : "", UnusableType::Reason::kLacksCapability, {}, {}, {}, 0};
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
