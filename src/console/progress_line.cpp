#include "console/progress_line.h"

#include <termios.h>

#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>

#include "console/emergency_restore.h"
#include "console/terminfo.h"

namespace talmorven::console {

namespace {

// The width taken when the terminal does not say.
constexpr std::size_t kAssumedColumns = 80;

// The first of `forms`, longest first, that fits `room` columns, or the last one cut.
template <std::size_t N>
std::string Longest(const std::array<std::string, N>& forms, std::size_t room) {
  for (const std::string& form : forms) {
    if (form.size() <= room) return form;
  }
  return forms.back().substr(0, room);
}

}  // namespace

std::string FitProgress(const ProgressWords& words, std::size_t room) {
  if (words.total.empty()) {
    const std::string searched = words.done + " drawings into the search for the cycle";
    return Longest(std::array{searched + ", " + words.rate + " a second", searched}, room);
  }
  const std::string counted = words.done + " of " + words.total + " drawings (" + words.percent + ")";
  return Longest(std::array{counted + ", " + words.rate + " a second, " + words.left + " left",
                            counted + ", " + words.left + " left", counted,
                            words.done + " drawings (" + words.percent + ")"},
                 room);
}

std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Duration(double seconds) {
  // Nothing done yet, the rate is 0 and the time left infinite: a number of
  // days that still fits the count.
  constexpr double kLongest = 1e15;
  const double bounded = seconds >= 0 && seconds < kLongest ? seconds : kLongest;
  const auto whole = static_cast<std::uint64_t>(bounded + 0.5);
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  if (whole < 48 * 3600) return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
  return Grouped(whole / 86400) + " days";
}

ProgressLine::ProgressLine(std::FILE* out, std::uint64_t total)
    : out_(out), fd_(fileno(out)), total_(total), start_(Clock::now()), shown_(start_),
      erase_(TypeCapability(fd_, "ed")) {
  Measure();
}

ProgressLine::~ProgressLine() { Blank(); }

void ProgressLine::Show(std::uint64_t done) {
  TakeSignals();
  const Clock::time_point now = Clock::now();
  if (!stale_ && now - shown_ < kPeriod) return;
  shown_ = now;
  stale_ = false;
  // From the background it would write over whoever has the terminal.
  if (InForeground(fd_)) Write(Line(done, now));
}

void ProgressLine::Clear() {
  TakeSignals();
  Blank();
  held_.Release();
}

void ProgressLine::TakeSignals() {
  signals_.TakeEach([this](int signo) { Respond(SignalMode::kProgressLine, signo, *this); });
}

void ProgressLine::BreakRequest() { End(SIGINT); }

void ProgressLine::Resize() {
  Measure();
  stale_ = true;
  // A terminal that rewraps its lines to the new width may have spread the
  // line over the rows below; the next write clears them.
  resized_ = true;
}

void ProgressLine::Suspend() {
  Blank();
  StopUntilContinued();
  stale_ = true;
}

void ProgressLine::Continued() { stale_ = true; }

void ProgressLine::End(int signo) {
  Blank();
  EndBySignal(signo);
}

void ProgressLine::Measure() {
  winsize size{};
  const bool known = ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
  // The last column stays empty: a terminal that wraps as soon as it is
  // written there would move the line to the next row.
  room_ = (known ? size.ws_col : kAssumedColumns) - 1;
}

std::string ProgressLine::Line(std::uint64_t done, Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = static_cast<double>(done) / seconds;
  if (total_ == kNoTotal) {
    const std::string rateWords = Grouped(static_cast<std::uint64_t>(rate));
    return FitProgress({.done = Grouped(done), .total = "", .percent = "", .rate = rateWords, .left = ""}, room_);
  }
  const double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total_);
  const ProgressWords words{Grouped(done), Grouped(total_), std::to_string(static_cast<int>(percent)) + "%",
                            Grouped(static_cast<std::uint64_t>(rate)),
                            Duration(static_cast<double>(total_ - done) / rate)};
  return FitProgress(words, room_);
}

void ProgressLine::Write(const std::string& line) {
  if (!Send()) return;  // the last line is held back still: the terminal gets a later one once it reads
  Put(line);
  width_ = line.size();
  // Built by appending: g++ -O3 warns of an overlapping copy in the concatenation.
  std::string blank = "\r";
  blank.append(width_, ' ').append("\r");
  ArmEmergencyClear(fd_, blank);
}

void ProgressLine::Blank() {
  if (width_ == 0) return;
  DisarmEmergencyRestore();
  if (InForeground(fd_) && !Put("")) {
    // Stalled: what it holds unread goes, and the blank alone is sent.
    queue_.Discard();
    termios modes{};
    std::string blank = "\r";
    blank.append(width_, ' ').append("\r");
    if (tcgetattr(fd_, &modes) == 0) WriteThroughStall(fd_, modes, blank);
  }
  width_ = 0;
}

bool ProgressLine::Put(const std::string& line) {
  std::string text = "\r";
  if (resized_) text += erase_;
  resized_ = false;
  text += line;
  const std::size_t cover = std::min(width_, room_);
  if (line.size() < cover) text.append(cover - line.size(), ' ');
  text += '\r';
  queue_.Append(text);
  return Send();
}

bool ProgressLine::Send() {
  const OutputQueue::Drain drain = queue_.WriteSome(fd_);
  if (drain == OutputQueue::Drain::kFailed) queue_.Discard();  // the terminal has gone: nothing to show it on
  return drain != OutputQueue::Drain::kBlocked;
}

}  // namespace talmorven::console
