#include "console/session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/program_name.h"
#include "console/frame_deadline.h"
#include "console/input_watch.h"
#include "console/output_queue.h"
#include "platform/exit_status.h"

namespace talmorven::console {

namespace {

using Clock = Session::Clock;

// At most about 60 frames a second.
constexpr auto kFramePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(16'667));
constexpr std::size_t kInputBatch = 64;

// Whole milliseconds from now to the deadline, 0 if it has passed.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void Session::Run() {
  FrameDeadline<Clock> deadline(Clock::now(), kFramePeriod);
  for (;;) {
    // Away, the input is left unread; a hang-up is reported all the same.
    const short input = away_ ? 0 : POLLIN;
    // The output is watched only while some waits for it; a stalled terminal holds back nothing else.
    const int output = !away_ && terminal_.OutputPending() ? terminal_.OutputDescriptor() : -1;
    std::array<pollfd, 4> fds{{{STDIN_FILENO, input, 0},
                               {signals_.Descriptor(), POLLIN, 0},
                               {wakeFd_, POLLIN, 0},
                               {output, POLLOUT, 0}}};
    poll(fds.data(), fds.size(), MillisecondsUntil(NextWake(deadline.Next())));
    if (fds[2].revents != 0) return;
    if (fds[1].revents != 0) TakeSignals();
    const short keys = away_ ? static_cast<short>(fds[0].revents & ~POLLIN) : fds[0].revents;
    if (keys != 0) ReadKeys(keys);
    if (!away_) terminal_.Decoder().Expire(Clock::now(), [this](const KeyEvent& event) { Deliver(event); });
    if (fds[3].revents != 0) Flush();
    if (deadline.TakeTick(Clock::now())) Tick();
  }
}

// Those that came while the process was stopped are taken in the batch after
// the stop, so an ending signal sent to a stopped job ends it before anything
// is drawn again.
void Session::TakeSignals() {
  signals_.TakeEach([this](int signo) { Respond(SignalMode::kScreen, signo, *this); });
}

void Session::BreakRequest() { machine_.keyboard.BreakRequest(); }

void Session::Resize() {
  if (away_) return;  // the return measures the terminal anyway
  terminal_.Resize();
  pacer_.Invalidate();
}

void Session::Suspend() {
  if (InForeground(STDIN_FILENO)) terminal_.GiveBack();
  away_ = true;
  StopUntilContinued();
}

// Whoever had the terminal meanwhile may have changed it: it is taken again,
// and repainted, once the program is in the foreground.
void Session::Continued() { away_ = true; }

// A job killed in the background finds its terminal given back when it was
// stopped; one stopped otherwise (SIGSTOP) and then killed in the background
// leaves the terminal as it was rather than draw over whoever has it, or
// stop again on SIGTTOU with the signal still pending.
void Session::End(int signo) { Leave(Ending{signo, 0, {}}); }

void Session::Leave(const Ending& ending) {
  if (InForeground(STDIN_FILENO)) terminal_.GiveBack();
  if (ending.signo != 0) EndBySignal(ending.signo);
  if (!ending.reason.empty()) {
    // In pieces: out of memory, a line could not be built.
    for (const std::string_view piece :
         {base::Prefixed<"cannot go on showing the screen: ">(), ending.reason, std::string_view("\n")}) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, piece.data(), piece.size());
    }
  }
  _exit(ending.status);
}

void Session::ReadKeys(short revents) {
  std::array<std::uint8_t, kInputBatch> bytes;
  const InputStep step = TakeInput(STDIN_FILENO, revents, bytes);
  if (step.gone) Gone();
  terminal_.Decoder().Feed(std::span<const std::uint8_t>(bytes.data(), step.count), Clock::now(),
                           [this](const KeyEvent& event) { Deliver(event); });
}

Clock::time_point Session::NextWake(Clock::time_point frame) const {
  const std::optional<Clock::time_point> keys = away_ ? std::nullopt : terminal_.Decoder().Deadline();
  return keys ? std::min(frame, *keys) : frame;
}

void Session::Deliver(const KeyEvent& event) {
  if (event.kind == KeyEvent::Kind::kBreak) {
    machine_.keyboard.BreakRequest();
  } else {
    machine_.keyboard.KeyDown(event.keyNumber, event.character);
  }
}

// Gives back what still can be, rather than let the run go on with nobody to see it.
void Session::Gone() { Leave(Ending{0, platform::exit_status::kTerminalGone, {}}); }

void Session::Tick() {
  if (!InForeground(STDIN_FILENO)) {
    away_ = true;
    return;
  }
  if (away_) Return();
  if (const platform::Frame* frame = NextFrame(terminal_.Output(), pacer_)) terminal_.Draw(*frame);
  Flush();
}

void Session::Flush() {
  if (away_) return;
  if (terminal_.WritePending() == OutputQueue::Drain::kFailed) Gone();
}

void Session::Return() {
  terminal_.Retake();
  pacer_.Invalidate();
  away_ = false;
}

}  // namespace talmorven::console
