// The terminal's life: its modes saved and set, its type's strings read,
// the alternate screen taken and given back, and each frame's bytes built
// into the output queue under the frame-failure rule.
#include "console/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "console/colour_choice.h"
#include "console/emergency_restore.h"
#include "console/keys.h"
#include "console/terminal_modes.h"
#include "console/terminfo.h"

namespace talmorven::console {

namespace {

// What a repainted cell costs at most, in bytes, for the queue's first reservation:
// a move, the attributes and two colours, and a character.
constexpr std::size_t kBytesPerCell = 16;

// The size to lay out: the terminal's where it reports one, else LINES and COLUMNS, limited.
Size CurrentSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{};
  return ChooseSize(Size{size.ws_row, size.ws_col}, std::getenv("LINES"), std::getenv("COLUMNS"));
}

}  // namespace

int Terminal::OutputDescriptor() { return STDOUT_FILENO; }

Terminal::Terminal() : unicode_(MB_CUR_MAX > 1) {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw TerminalError("cannot read the terminal's modes");
  CheckTerminalType();
  const ColourChoice colours = ReadColourChoice();
  {
    const LoadedDescription description({});
    strings_ = ReadTypeStrings(colours);
    decoder_.emplace(KeyTable([](const char* name) { return Capability(name); }), CharacterSet::OfLocale(),
                     std::chrono::milliseconds(EscapeDelayMs(std::getenv("ESCDELAY"))));
  }
  reset_ = std::string(strings_.Attributes(Style{})) + strings_.cursorNormal + strings_.keypadOff + strings_.leaveScreen;
  take_ = strings_.enterScreen + strings_.keypadOn;
  program_ = ProgramModes(saved_);
  try {
    SetUp();
  } catch (...) {
    GiveBack();
    throw;
  }
}

void Terminal::SetUp() {
  AwaitForeground();
  Resize();
  queue_.Reserve(static_cast<std::size_t>(size_.rows) * static_cast<std::size_t>(size_.columns) * kBytesPerCell);
  Retake();
}

Terminal::~Terminal() { GiveBack(); }

void Terminal::Draw(const platform::Frame& frame) {
  const Planned planned = Plan(frame, size_, strings_.palette, unicode_, drawn_);
  const std::size_t start = queue_.End();
  try {
    writer_.Write(planned.plan, size_, clear_, queue_);
  } catch (const std::bad_alloc&) {
    // Those bytes are taken out again: the next frame repaints it all.
    queue_.CutBack(start);
    writer_.Forget();
    drawn_.Invalidate();
    clear_ = true;
    // Frame after frame lost for want of memory: the screen cannot be shown.
    if (!failedFrames_.Bear(false)) throw;
    return;
  }
  failedFrames_.Bear(true);
  clear_ = false;
  drawn_ = planned.drawn;
}

void Terminal::Resize() {
  size_ = CurrentSize();
  drawn_.Invalidate();
  clear_ = true;
}

void Terminal::GiveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  // The modes first and at once: output that waits must not hold them.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  bool sent = false;
  try {
    queue_.Append(reset_);
    sent = queue_.WriteSome(OutputDescriptor()) == OutputQueue::Drain::kDone;
  } catch (const std::bad_alloc&) {
    sent = false;
  }
  // Out of memory or stalled, what is queued goes, and the reset string alone is sent.
  if (!sent) {
    queue_.Discard();
    WriteThroughStall(OutputDescriptor(), saved_, reset_);
  }
  DisarmEmergencyRestore();
  writer_.Forget();
}

void Terminal::Retake() {
  // Stopped without being asked, the terminal may have been changed meanwhile.
  givenBack_ = false;
  // Armed first: whatever ends the process from here gives the modes back.
  ArmEmergencyRestore(OutputDescriptor(), saved_, reset_);
  SetModesInForeground(program_);
  queue_.Append(take_);
  writer_.Forget();
  drawn_ = Drawn{};
  Resize();
}

}  // namespace talmorven::console
