#include "console/console.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/program_name.h"
#include "console/frame_deadline.h"
#include "console/frame_pacer.h"
#include "console/input_watch.h"
#include "console/output_queue.h"
#include "console/emergency_restore.h"
#include "console/held_signals.h"
#include "console/signal_roles.h"
#include "console/terminal.h"
#include "platform/exit_status.h"

namespace talmorven::console {

namespace {

using Clock = std::chrono::steady_clock;

// At most about 60 frames a second.
constexpr auto kFramePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(16'667));
constexpr std::size_t kInputBatch = 64;
// How long the wait for the set-up looks for an ending signal before it
// looks at the set-up again.
constexpr std::chrono::nanoseconds kSetUpPatience = std::chrono::milliseconds(2);

// Whole milliseconds from now to the deadline, 0 if it has passed.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// What the set-up's failure is to say: memory or another resource that
// could not be had as a TerminalError naming it; anything else as it came.
std::exception_ptr Reported(std::exception_ptr failure) {
  int error = 0;
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error& e) {
    error = e.code().value();
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  } catch (...) {
    return failure;
  }
  try {
    return std::make_exception_ptr(CannotStart(error));
  } catch (...) {
    return failure;  // no memory left to say it better
  }
}

// How the console thread ends the process: by a signal, or with a status
// and, where it failed, the reason for a line on standard error.
struct Ending {
  int signo = 0;  // 0: by the status
  int status = 0;
  std::string_view reason;  // empty: no line
};

// The console thread's work: signals, keys and frames, until it is woken to stop.
class Session {
 public:
  Session(platform::Machine& machine, int wakeFd) : machine_(machine), wakeFd_(wakeFd), pacer_(machine.video) {}

  // Whether the terminal shows colour.
  bool Colour() const { return terminal_.Colour(); }
  // Serves the terminal until the wake descriptor is written to.
  void Run();
  // The one way the console thread ends the process: the terminal given
  // back unless another job has it, then the ending's line and status, or
  // its signal.
  [[noreturn]] void Leave(const Ending& ending);

 private:
  // Acts on every pending signal, the ending ones first.
  void TakeSignals();
  template <class Display>
  friend void console::Respond(SignalMode mode, int signo, Display& display);
  // Passes a break request (Ctrl+C) to the emulated keyboard.
  void BreakRequest();
  // Measures the terminal again; the next frame repaints it all.
  void Resize();
  // Gives the terminal back and stops; returns once continued.
  void Suspend();
  // Continued: the terminal is taken again once in the foreground.
  void Continued();
  // Gives the terminal back, unless in the background, and ends by the signal.
  [[noreturn]] void End(int signo);
  // Passes the waiting input to the emulated keyboard; ends the process if the terminal has gone.
  void ReadKeys(short revents);
  // The frame's deadline, or sooner the end of the wait of bytes that may start a key.
  Clock::time_point NextWake(Clock::time_point frame) const;
  // Hands one key event to the emulated keyboard.
  void Deliver(const KeyEvent& event);
  // Ends the process after the terminal went away.
  [[noreturn]] void Gone();
  // Writes what the terminal takes of the queued output; ends the process if the terminal has gone.
  void Flush();
  // Draws the next frame, if there is a new one, the last one has gone out
  // and the terminal is there to draw on.
  void Tick();
  // Takes the terminal again after it was given back or left alone; the next frame repaints it all.
  void Return();

  platform::Machine& machine_;
  int wakeFd_;
  SignalDescriptor signals_;
  Terminal terminal_;
  FramePacer pacer_;
  // The terminal given back, or left alone while the program was stopped or
  // in the background: nothing touches it until the program is in the
  // foreground again.
  bool away_ = false;
};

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

}  // namespace

Console::Console(platform::Machine& machine, HeldSignals held) : machine_(machine), held_(std::move(held)) {
  std::future<bool> colour = ready_.get_future();
  try {
    Start();
    AwaitSetUp(colour);
    machine_.video.SetMode(colour.get() ? platform::kColourTextMode : platform::kPlainTextMode);
  } catch (...) {
    Stop();  // a session that did start is woken to end, not waited for forever
    throw;
  }
}

Console::~Console() { Stop(); }

void Console::Stop() {
  if (!running_) return;
  wake_.Wake();
  pthread_join(thread_, nullptr);
  running_ = false;
}

// The set-up can block where nothing else takes the held signals: in the
// terminfo read, on a named pipe or a hung network file system. Meanwhile
// this thread takes the ending ones itself, with the status they have later.
void Console::AwaitSetUp(const std::future<bool>& ready) {
  sigset_t ending;
  sigemptyset(&ending);
  ForEachSignal([&ending](int signo, SignalRole role) {
    if (role == SignalRole::kEnd) sigaddset(&ending, signo);
  });
  const timespec patience{0, kSetUpPatience.count()};
  while (ready.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    const int signo = sigtimedwait(&ending, nullptr, &patience);
    if (signo <= 0) continue;
    EmergencyRestore();  // the modes, should the set-up have changed them
    EndBySignal(signo);
  }
}

void Console::Start() {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes)) throw CannotStart(error, "the console thread");
  int error = pthread_attr_setstacksize(&attributes, kStackBytes);
  if (error == 0) {
    error = pthread_create(
        &thread_, &attributes,
        [](void* console) -> void* {
          static_cast<Console*>(console)->Run();
          return nullptr;
        },
        this);
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) throw CannotStart(error, "the console thread");
  running_ = true;
}

void Console::Run() {
#if TALMORVEN_THREAD_NAME_ARGUMENTS == 2
  pthread_setname_np(pthread_self(), "console");
#elif TALMORVEN_THREAD_NAME_ARGUMENTS == 1
  pthread_setname_np("console");  // macOS names only the calling thread
#endif
  std::optional<Session> session;
  try {
    session.emplace(machine_, wake_.Descriptor());
  } catch (...) {
    ready_.set_exception(Reported(std::current_exception()));
    return;
  }
  ready_.set_value(session->Colour());
  // Out of memory mid-run, say: the terminal goes back, and the run ends
  // with a line rather than goes on with nobody to see it.
  try {
    session->Run();
  } catch (const std::bad_alloc&) {
    session->Leave(Ending{0, platform::exit_status::kNoResources, "out of memory"});
  } catch (const std::exception& error) {
    session->Leave(Ending{0, platform::exit_status::kNoResources, error.what()});
  }
}

}  // namespace talmorven::console
