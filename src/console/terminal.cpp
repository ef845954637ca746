#include "console/terminal.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/colour_depth.h"
#include "console/emergency_restore.h"
#include "console/terminfo.h"

namespace talmorven::console {

namespace {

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
  return attributes;
}

}  // namespace

Terminal::Terminal() : unicode_(MB_CUR_MAX > 1) {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw TerminalError("cannot read the terminal's modes");
  CheckTerminalType();
  const ColourDepth colours = ReadColourDepth();
  SetStartSize(CurrentSize());
  const std::string type(colours.type);  // TERM's own type when empty
  screen_ = newterm(type.empty() ? nullptr : type.c_str(), stdout, stdin);
  if (screen_ == nullptr) throw TerminalError("cannot start the terminal");
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));
  SetUpColours(colours.palette);
  decoder_ = TeachKeys();
  reset_ = ResetString();
  ArmEmergencyRestore(saved_, reset_);
  Resize();
}

Terminal::~Terminal() {
  GiveBack();
  delscreen(screen_);
}

void Terminal::SetUpColours(Palette wanted) {
  // Without colour wanted, colour is not even started: started, it would
  // paint the default pair in explicit colours.
  if (wanted == Palette::kNone || !has_colors() || start_color() != OK || COLOR_PAIRS < PairsNeeded(wanted)) return;
  palette_ = wanted;
  const std::array<int, 16> colours = TerminalColours(palette_);
  assume_default_colors(colours[7], colours[0]);
  ForEachPair(palette_, [&colours](PairColours p) {
    init_extended_pair(p.pair, colours[static_cast<std::size_t>(p.foreground)],
                       colours[static_cast<std::size_t>(p.background)]);
  });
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
  return count;
}

void Terminal::Unread(unsigned char byte) { ungetch(byte); }

void Terminal::Resize() {
  const Size size = CurrentSize();
  resizeterm(size.rows, size.columns);
  clearok(curscr, TRUE);
  drawn_.Invalidate();
}

void Terminal::GiveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  wattrset(stdscr, A_NORMAL);
  curs_set(1);
  keypad(stdscr, FALSE);
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  DisarmEmergencyRestore();
}

void Terminal::Resume() {
  // Stopped without being asked: whoever had the terminal may have changed it.
  if (!givenBack_) endwin();
  givenBack_ = false;
  keypad(stdscr, TRUE);
  ArmEmergencyRestore(saved_, reset_);
  drawn_ = Drawn{};
  Resize();
}


}  // namespace talmorven::console
