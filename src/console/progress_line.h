// The one-line progress display of a run without a screen, on a terminal:
// rewritten in place, never wider than the terminal, cleared before the
// program ends, a signal included.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/output_queue.h"
#include "console/held_signals.h"
#include "console/signal_roles.h"

namespace talmorven::console {

// The words of a progress line, each ready to show.
struct ProgressWords {
  std::string done;     // "1,234"
  std::string total;    // "5,000,000"
  std::string percent;  // "0%"
  std::string rate;     // "8,123,456", drawings a second
  std::string left;     // "3 min 20 s"
};

// The longest form of the line that fits `room` columns: all of it; without
// the rate; without the time left too; without the total too; that form cut.
// Without a total (an empty one), the drawings done and the rate; without
// the rate; that cut.
std::string FitProgress(const ProgressWords& words, std::size_t room);

// A whole number with its digits in groups of three: 16,777,216.
std::string Grouped(std::uint64_t value);
// A time to go, to the precision that matters: "42 s", "3 min 20 s", "5 h 3 min", "12 days".
std::string Duration(double seconds);

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // At most four updates a second.
  static constexpr auto kPeriod = std::chrono::milliseconds(250);
  // The total of a search whose end is not known: the line shows the drawings done and the rate.
  static constexpr std::uint64_t kNoTotal = 0;

  // Shows the progress towards `total` (or kNoTotal) on `out`, a terminal,
  // and holds the signals until Clear: they are acted on at each Show. They
  // are held only once the type's entry is read, a read that can block (a
  // named pipe, a hung network file system) and that they must end then.
  ProgressLine(std::FILE* out, std::uint64_t total);
  // Clears the line and gives the signals back, if Clear has not.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Acts on the signals that came, then rewrites the line if the last update
  // is old enough. Never returns after an ending signal or Ctrl+C: the line is
  // cleared and the process ends by the signal.
  void Show(std::uint64_t done);
  // Acts on the signals that came, leaves the line blank with the cursor at
  // its start, and gives the signals back their course.
  void Clear();

 private:
  // Acts on every pending signal.
  void TakeSignals();
  template <class Display>
  friend void Respond(SignalMode mode, int signo, Display& display);
  // Never asked for: without a screen the table ends the run on Ctrl+C; ends it all the same.
  [[noreturn]] void BreakRequest();
  // Measures the terminal again; the next Show writes, clearing the rows below first.
  void Resize();
  // Blanks the line and stops; returns once continued, and the next Show writes.
  void Suspend();
  // Continued: the next Show writes.
  void Continued();
  // Blanks the line and ends by the signal.
  [[noreturn]] void End(int signo);
  // Reads the terminal's width; the next Show writes.
  void Measure();
  // The line for `done` drawings, fitted to the terminal.
  std::string Line(std::uint64_t done, Clock::time_point now) const;
  // Writes over the line, blanking what is left of a longer one; the cursor stays at its start.
  void Write(const std::string& line);
  // Blanks the line, if one shows.
  void Blank();
  // Writes `line` over the one shown, the cursor left at its start, as far
  // as the terminal takes it without waiting; false if some is held back.
  bool Put(const std::string& line);
  // Sends what is queued as far as the terminal takes it; whether all went.
  bool Send();

  std::FILE* out_;
  int fd_;
  std::uint64_t total_;
  Clock::time_point start_;
  Clock::time_point shown_;
  std::size_t room_ = 0;   // columns the line may take
  std::size_t width_ = 0;  // columns the line shown takes, 0 when blank
  bool stale_ = false;     // the next Show writes, however recent the last one
  bool resized_ = false;   // the next write clears to the end of the screen first
  std::string erase_;      // what does that on this terminal (terminfo ed), if it can
  // The terminal's bytes, written as the screen's are: never more than it
  // takes, so that a terminal that stops reading never holds the run.
  OutputQueue queue_;
  // Ends after the descriptor below is gone: where that is a self-pipe,
  // closing it holds the signals again.
  HeldSignals held_;
  SignalDescriptor signals_;
};

}  // namespace talmorven::console
