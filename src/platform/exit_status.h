// The statuses the process ends with, and what each means: the one list the
// program, its help text and its tests take them from.
#pragma once

#include <array>
#include <csignal>
#include <string_view>

namespace talmorven::platform {

namespace exit_status {
inline constexpr int kOk = 0;            // F1 (or Escape then 1), or the run's natural end
inline constexpr int kNoTerminal = 1;    // no usable terminal
inline constexpr int kCannotWrite = 1;   // what was asked for could not be written out
inline constexpr int kNoResources = 1;   // memory, descriptors, a thread or stack that cannot be had
inline constexpr int kUsage = 2;         // a command line the program does not take
inline constexpr int kRunTimeError = 5;  // the run stopped on a run-time error
inline constexpr int kSignalBase = 128;  // ended by a signal: a shell shows 128 plus its number

// The status a shell shows after the program ended by a signal, which it
// does by raising the signal again; only the terminal going away is an exit
// with such a status.
constexpr int AfterSignal(int signo) { return kSignalBase + signo; }

inline constexpr int kTerminalGone = AfterSignal(SIGHUP);  // the terminal went away, as after a hang-up
}  // namespace exit_status

// One status and what it means, for the help text.
struct ExitStatusMeaning {
  int status;
  std::string_view meaning;
};

inline constexpr std::array<ExitStatusMeaning, 7> kExitStatuses{{
    {exit_status::kOk, "F1 or Escape then 1 ended the run, or it came to its end;\n"
                       "or --help, --version or a --drawings run did its work"},
    {exit_status::kNoTerminal, "no usable terminal or resources, or the output could not be written"},
    {exit_status::kUsage, "a usage error in the command line"},
    {exit_status::kRunTimeError, "a run-time error"},
    {exit_status::kTerminalGone, "the terminal went away"},
    {exit_status::AfterSignal(SIGTERM), "ended by SIGTERM"},
    {exit_status::AfterSignal(SIGQUIT), "ended by SIGQUIT"},
}};

}  // namespace talmorven::platform
