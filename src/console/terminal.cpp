#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "console/colour_depth.h"
#include "console/emergency_restore.h"
#include "console/memory_file.h"
#include "console/terminfo.h"
#include "platform/exit_status.h"

namespace talmorven::console {

namespace {

// How much of ncurses' output the memory file holds before it is emptied.
constexpr off_t kCaptureRewind = 256 * 1024;

// What a cell costs at most, in bytes: ncurses keeps three copies of every
// cell (stdscr, curscr, newscr), and a frame's plan and bytes come on top.
constexpr std::size_t kBytesPerCell = 128;

// Whether memory for a screen of `rows` x `columns` can be had now. Asked
// before a resize: ncurses, failing midway, leaves its windows unusable.
bool RoomFor(int rows, int columns) {
  const std::size_t bytes = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * kBytesPerCell;
  void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, bytes);
  return true;
}

// Capabilities that undo what the session did, in the order they are sent.
constexpr std::array<const char*, 4> kResetCapabilities{"sgr0", "cnorm", "rmkx", "rmcup"};

// The terminfo names of KEY_F(1 + 12m) for m = 1 to 5.
constexpr std::array<const char*, 5> kModifiedF1Names{"kf13", "kf25", "kf37", "kf49", "kf61"};

// The size to lay out: the terminal's where it reports one, else LINES and COLUMNS, limited.
Size CurrentSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{};
  return ChooseSize(Size{size.ws_row, size.ws_col}, std::getenv("LINES"), std::getenv("COLUMNS"));
}

// Tells ncurses, through LINES and COLUMNS, which it takes over the real
// size, the size to start with. The program thread waits for the console
// meanwhile, so nothing reads the environment.
void SetStartSize(Size size) {
  setenv("LINES", std::to_string(size.rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(size.columns).c_str(), 1);
}

// The bytes that give the terminal back, for the crash handlers.
std::string ResetString() {
  std::string reset;
  for (const char* name : kResetCapabilities) AppendWithoutPadding(reset, Capability(name));
  return reset;
}

// The curses video attributes of a style.
attr_t Attributes(const Style& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.reverse) attributes |= A_REVERSE;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  return attributes;
}

// Opens a description of standard output's terminal of our own, non-blocking,
// so that the flag stays off the one shared with the shell; -1 with errno set
// if it cannot.
int OwnDescription() {
  const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const int fd = open("/proc/self/fd/1", flags);
  if (fd >= 0 || errno == EMFILE || errno == ENFILE || errno == ENOMEM) return fd;
  std::array<char, 256> name{};
  if (const int error = ttyname_r(STDOUT_FILENO, name.data(), name.size())) {
    errno = error;
    return -1;
  }
  return open(name.data(), flags);
}

// Why descriptors cannot be had (EMFILE, ENFILE), or 0 if a few can: ncurses
// opens the terminfo file again and more, and the errno a failed newterm
// leaves is that of a later step.
int LackingDescriptor() {
  std::array<int, 4> probes{};
  int lacking = 0;
  for (int& probe : probes) {
    probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (probe < 0 && lacking == 0) lacking = errno;
  }
  for (const int probe : probes) {
    if (probe >= 0) close(probe);
  }
  return lacking == EMFILE || lacking == ENFILE ? lacking : 0;
}

// ncurses ends the process itself when it runs out of memory in some calls,
// after a line of its own on standard error. While it sets up, standard
// error is held (pointed elsewhere, the real one saved here) so that the
// program's own line is the only one.
std::atomic<int> heldError{-1};
std::atomic<bool> settingUp{false};

// Holds standard error for as long as it lives, if descriptors allow; what
// came meanwhile is passed on at the end.
class QuietSetUp {
 public:
  QuietSetUp() {
    settingUp.store(true);
    sink_ = MemoryFile("talmorven-stderr");
    const int saved = sink_ < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved >= 0 && dup2(sink_, STDERR_FILENO) >= 0) {
      heldError.store(saved);
    } else if (saved >= 0) {
      close(saved);
    }
  }
  ~QuietSetUp() {
    const int saved = heldError.exchange(-1);
    if (saved >= 0) {
      dup2(saved, STDERR_FILENO);
      close(saved);
      PassOn();
    }
    if (sink_ >= 0) close(sink_);
    settingUp.store(false);
  }
  QuietSetUp(const QuietSetUp&) = delete;
  QuietSetUp& operator=(const QuietSetUp&) = delete;

 private:
  // Writes what the sink got to the real standard error.
  void PassOn() const {
    std::array<char, 4096> buffer{};
    off_t at = 0;
    for (ssize_t got; (got = pread(sink_, buffer.data(), buffer.size(), at)) > 0; at += got) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, buffer.data(), static_cast<std::size_t>(got));
    }
  }

  int sink_ = -1;
};

// Gives the terminal back if ncurses ends the process while it is taken or
// being set up, and ends with the program's own status and one line.
extern "C" void GiveBackAtExit() {
  const bool startingUp = settingUp.load();
  if (!EmergencyArmed() && !startingUp) return;
  EmergencyRestore();
  if (const int saved = heldError.exchange(-1); saved >= 0) dup2(saved, STDERR_FILENO);
  const std::string_view line = startingUp ? "talmorven: cannot start the terminal: out of memory\n"
                                           : "talmorven: cannot go on showing the screen: out of memory\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  _exit(platform::exit_status::kNoResources);
}

// The type ncurses is driven with (TERM's own when empty) and the scheme it
// can give. ncurses sends RGB only through an entry that describes it, so the
// semicolon form goes through TERM's direct-colour sibling, in that entry's
// form, or falls back to 256 colours where there is none.
struct CursesColours {
  std::string type;
  Palette palette;
};
CursesColours ForCurses(const ColourDepth& depth) {
  if (depth.form != ColourForm::kSemicolonRgb) return {{}, depth.palette};
  const char* term = std::getenv("TERM");
  const std::string_view sibling = term != nullptr ? UsableSibling(term) : std::string_view{};
  if (sibling.empty()) return {{}, Palette::k256};
  return {std::string(sibling), Palette::kDirect};
}

// Registers GiveBackAtExit once.
void GiveBackIfCursesEnds() {
  static const bool registered = std::atexit(GiveBackAtExit) == 0;
  static_cast<void>(registered);
}

}  // namespace

Terminal::Terminal() : unicode_(MB_CUR_MAX > 1) {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw TerminalError("cannot read the terminal's modes");
  CheckTerminalType();
  const CursesColours colours = ForCurses(ReadColourDepth());
  SetStartSize(CurrentSize());
  GiveBackIfCursesEnds();
  out_ = OwnDescription();
  capture_ = MemoryFile("talmorven-output");
  cursesFd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (capture_ >= 0 && cursesFd_ >= 0) cursesOut_ = fdopen(cursesFd_, "w");
  if (out_ < 0 || capture_ < 0 || cursesOut_ == nullptr) {
    const int error = errno;
    TearDown();
    throw CannotStart(error);
  }
  const QuietSetUp quiet;
  errno = 0;
  screen_ = newterm(colours.type.empty() ? nullptr : colours.type.c_str(), cursesOut_, stdin);
  if (screen_ == nullptr) {
    const int error = errno;
    TearDown();
    if (error == ENOMEM || error == EMFILE || error == ENFILE) throw CannotStart(error);
    if (const int lacking = LackingDescriptor()) throw CannotStart(lacking);
    throw TerminalError("cannot start the terminal");
  }
  try {
    SetUp(colours.palette);
  } catch (...) {
    TearDown();
    throw;
  }
}

void Terminal::SetUp(Palette colours) {
  set_term(screen_);
  reset_ = ResetString();
  // From here a crash, or ncurses ending the process itself, gives the terminal back.
  ArmEmergencyRestore(out_, saved_, reset_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));
  // Every frame is written whole: no flush and look at the input between lines.
  typeahead(-1);
  tcgetattr(STDIN_FILENO, &program_);
  // The modes are set: from now on ncurses writes into memory, and the queue
  // takes it to the terminal.
  if (dup2(capture_, cursesFd_) < 0) throw CannotStart(errno);
  keypad(stdscr, TRUE);
  SetUpColours(colours);
  decoder_ = TeachKeys();
  Resize();
  Collect();
}

Terminal::~Terminal() { TearDown(); }

void Terminal::TearDown() {
  if (screen_ != nullptr) {
    GiveBack();
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (cursesOut_ != nullptr) {
    std::fclose(cursesOut_);
  } else if (cursesFd_ >= 0) {
    close(cursesFd_);
  }
  cursesOut_ = nullptr;
  cursesFd_ = -1;
  for (int* fd : {&capture_, &out_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

bool Terminal::Collect() {
  std::fflush(cursesOut_);
  const off_t end = lseek(capture_, 0, SEEK_CUR);
  if (end <= collected_) return true;
  const auto size = static_cast<std::size_t>(end - collected_);
  bool kept = false;
  try {
    kept = queue_.AppendFile(capture_, static_cast<std::size_t>(collected_), size);
  } catch (const std::bad_alloc&) {
    kept = false;
  }
  collected_ = end;
  // Emptied now and then rather than at every frame: two calls a frame fewer.
  if (collected_ >= kCaptureRewind) {
    [[maybe_unused]] const int truncated = ftruncate(capture_, 0);
    lseek(capture_, 0, SEEK_SET);
    collected_ = 0;
  }
  if (!kept) {
    // Those bytes are lost: what ncurses believes the terminal shows is not
    // true any more, so the next frame repaints it all.
    clearok(curscr, TRUE);
    drawn_.Invalidate();
  }
  return kept;
}

void Terminal::SetUpColours(Palette wanted) {
  // Without colour wanted, colour is not even started: started, it would
  // paint the default pair in explicit colours.
  if (wanted == Palette::kNone || !has_colors()) return;
  // With colours to have, start_color and the pairs fail only for want of memory.
  if (start_color() != OK) throw CannotStart(ENOMEM);
  if (COLOR_PAIRS < PairsNeeded(wanted)) return;
  palette_ = wanted;
  const std::array<int, 16> colours = TerminalColours({palette_, ColourForm::kEntry});
  assume_default_colors(colours[7], colours[0]);
  bool defined = true;
  ForEachPair(palette_, [&colours, &defined](PairColours p) {
    defined &= init_extended_pair(p.pair, colours[static_cast<std::size_t>(p.foreground)],
                                  colours[static_cast<std::size_t>(p.background)]) == OK;
  });
  if (!defined) throw CannotStart(ENOMEM);
}

// Teaches ncurses the F1 forms the terminfo entry lacks (or gives to a key
// that must yield), and finds out which of its KEY_F(13), KEY_F(25)... are
// really F1 with a modifier.
KeyDecoder Terminal::TeachKeys() {
  for (const F1Form& form : ExtraF1Forms()) {
    if (ShouldTeach(form, key_defined(form.sequence.data()))) define_key(form.sequence.data(), ExtraF1Code());
  }
  std::array<bool, 5> modified{};
  for (std::size_t m = 0; m < modified.size(); ++m) {
    modified[m] = IsF1Sequence(std::string(Capability(kModifiedF1Names[m])).c_str());
  }
  return KeyDecoder(modified);
}

void Terminal::Draw(const platform::Frame& frame) {
  const Planned planned = Plan(frame, Size{LINES, COLS}, palette_, unicode_, drawn_);
  const RenderPlan& plan = planned.plan;
  if (plan.surround.repaint) PaintSurround(plan.viewport, plan.surround.pair);
  for (const CellChange& change : plan.cells) PutCell(change);
  if (plan.notice.write) PutNotice(plan.notice);
  PlaceCursor(plan.cursor);
  drawn_ = planned.drawn;
  wnoutrefresh(stdscr);
  doupdate();
  // Frame after frame lost for want of memory: the screen cannot be shown.
  if (!failedFrames_.Bear(Collect())) throw std::bad_alloc();
}

void Terminal::PaintSurround(const Viewport& viewport, int pair) {
  cchar_t blank;
  const wchar_t space[] = {L' ', L'\0'};
  setcchar(&blank, space, A_NORMAL, static_cast<short>(pair), nullptr);
  for (int row = 0; row < LINES; ++row) {
    for (int column = 0; column < COLS; ++column) {
      const bool inside = viewport.Contains(row - viewport.top, column - viewport.left);
      if (!inside) mvwadd_wch(stdscr, row, column, &blank);
    }
  }
}

void Terminal::PutCell(const CellChange& change) {
  const wchar_t text[] = {change.glyph, L'\0'};
  cchar_t shown;
  setcchar(&shown, text, Attributes(change.style), static_cast<short>(change.style.pair), nullptr);
  mvwadd_wch(stdscr, change.row, change.column, &shown);  // the bottom-right cell reports ERR, yet is written
}

void Terminal::PutNotice(const NoticePlan& notice) {
  for (int column = 0; column < notice.width; ++column) {
    const auto at = static_cast<std::size_t>(column);
    const wchar_t glyph = at < notice.text.size() ? static_cast<wchar_t>(notice.text[at]) : L' ';
    PutCell(CellChange{static_cast<std::int16_t>(notice.row), static_cast<std::int16_t>(column), glyph, notice.style});
  }
}

void Terminal::PlaceCursor(const CursorPlan& cursor) {
  if (cursor.visibility != 0) wmove(stdscr, cursor.row, cursor.column);
  if (!cursor.setVisibility) return;
  // A terminal without a tall cursor keeps the underline.
  if (curs_set(cursor.visibility) == ERR && cursor.visibility == 2) curs_set(1);
}

std::size_t Terminal::Read(std::span<Input> out) {
  std::size_t count = 0;
  wint_t character = 0;
  while (count < out.size()) {
    const int kind = wget_wch(stdscr, &character);
    if (kind == ERR) break;
    out[count++] = Input{static_cast<int>(character), kind == KEY_CODE_YES};
  }
  Collect();  // reading refreshes the screen when it has changed
  return count;
}

void Terminal::Unread(unsigned char byte) { ungetch(byte); }

void Terminal::Resize() {
  const Size size = CurrentSize();
  const int rows = LINES;
  const int columns = COLS;
  // Out of memory, the layout stays that of the old size (which takes no
  // more than it did); the next resize tries again.
  if (!RoomFor(size.rows, size.columns) || resizeterm(size.rows, size.columns) != OK) resizeterm(rows, columns);
  clearok(curscr, TRUE);
  drawn_.Invalidate();
}

void Terminal::GiveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  // The modes first and at once: output that waits must not hold them.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  // ncurses' leave-taking goes into memory, so what it believes of the
  // terminal stays true for a return; the queue then takes it out.
  wattrset(stdscr, A_NORMAL);
  curs_set(1);
  keypad(stdscr, FALSE);
  endwin();
  // Out of memory or stalled, what is queued goes, and the reset string alone is sent.
  if (!Collect() || queue_.WriteSome(out_) == OutputQueue::Drain::kBlocked) {
    queue_.Discard();
    WriteThroughStall(out_, saved_, reset_);
  }
  DisarmEmergencyRestore();
}

void Terminal::Resume() {
  // Stopped without being asked: whoever had the terminal may have changed it.
  if (!givenBack_) endwin();
  givenBack_ = false;
  tcsetattr(STDIN_FILENO, TCSANOW, &program_);
  keypad(stdscr, TRUE);
  ArmEmergencyRestore(out_, saved_, reset_);
  drawn_ = Drawn{};
  Resize();
  Collect();
}


}  // namespace talmorven::console
