#include "console/curses_input.h"

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/terminal_error.h"
#include "console/terminfo.h"

namespace talmorven::console {

namespace {

// The terminfo names of KEY_F(1 + 12m) for m = 1 to 5.
constexpr std::array<const char*, 5> kModifiedF1Names{"kf13", "kf25", "kf37", "kf49", "kf61"};

}  // namespace

CursesInput::CursesInput(std::string_view type) {
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw CannotStart(errno);
  drawn_ = fdopen(fd, "w");
  if (drawn_ == nullptr) {
    const int error = errno;
    close(fd);
    throw CannotStart(error);
  }
  const std::string name(type);
  // Its screen is never shown: the entry's size, not the terminal's, keeps
  // it small, where the entry has one.
  use_env(FALSE);
  screen_ = newterm(name.empty() ? nullptr : name.c_str(), drawn_, stdin);
  if (screen_ == nullptr) {
    use_env(TRUE);
    screen_ = newterm(name.empty() ? nullptr : name.c_str(), drawn_, stdin);
  }
  if (screen_ == nullptr) {
    std::fclose(drawn_);
    // The errno newterm leaves is that of a later step than the terminfo file it could not open.
    std::array<int, 4> probes{};
    int lacking = 0;
    for (int& probe : probes) {
      probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
      if (probe < 0 && lacking == 0) lacking = errno;
    }
    for (const int probe : probes) {
      if (probe >= 0) close(probe);
    }
    if (lacking != 0) throw CannotStart(lacking);
    throw TerminalError("cannot start the terminal");
  }
  set_term(screen_);
  // ncurses' reader acts on its own flags, which these set on the terminal:
  // the modes are the console's all the same.
  raw();
  noecho();
  nonl();
  // From here what ncurses has to say, its own start included, goes nowhere.
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int error = errno;
  if (nowhere < 0 || dup2(nowhere, fd) < 0) {
    if (nowhere >= 0) close(nowhere);
    delscreen(screen_);
    std::fclose(drawn_);
    throw CannotStart(nowhere < 0 ? error : errno);
  }
  intrflush(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));
  typeahead(-1);
  keypad(stdscr, TRUE);
  decoder_ = TeachKeys();
  close(nowhere);
}

CursesInput::~CursesInput() {
  delscreen(screen_);
  std::fclose(drawn_);
}

// Teaches ncurses the F1 forms the terminfo entry lacks (or gives to a key
// that must yield), and finds out which of its KEY_F(13), KEY_F(25)... are
// really F1 with a modifier.
KeyDecoder CursesInput::TeachKeys() {
  for (const F1Form& form : ExtraF1Forms()) {
    if (ShouldTeach(form, key_defined(form.sequence.data()))) define_key(form.sequence.data(), ExtraF1Code());
  }
  std::array<bool, 5> modified{};
  for (std::size_t m = 0; m < modified.size(); ++m) {
    modified[m] = IsF1Sequence(std::string(Capability(kModifiedF1Names[m])).c_str());
  }
  return KeyDecoder(modified);
}

std::size_t CursesInput::Read(std::span<Input> out) {
  std::size_t count = 0;
  wint_t character = 0;
  while (count < out.size()) {
    const int kind = wget_wch(stdscr, &character);
    if (kind == ERR) break;
    out[count++] = Input{static_cast<int>(character), kind == KEY_CODE_YES};
  }
  return count;
}

void CursesInput::Unread(unsigned char byte) { ungetch(byte); }

}  // namespace talmorven::console
