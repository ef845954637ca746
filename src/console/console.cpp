#include "console/console.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "console/emergency_restore.h"
#include "console/held_signals.h"
#include "console/session.h"
#include "console/signal_roles.h"
#include "console/terminal_error.h"
#include "platform/exit_status.h"

namespace talmorven::console {

namespace {

// How long the wait for the set-up looks for an ending signal before it
// looks at the set-up again.
constexpr std::chrono::nanoseconds kSetUpPatience = std::chrono::milliseconds(2);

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
