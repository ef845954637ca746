// A record of what the display shows at every exit-key poll of a run, kept
// as one digest per poll, so that a change to how the screen is written can
// be checked against the program as it was, poll by poll.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/forwarding_trap.h"

namespace talmorven::testing {

// FNV-1a over everything a frame shows: cells, mode, border and the cursor.
inline std::uint32_t Digest(const platform::Frame& frame) {
  std::uint32_t hash = 2166136261u;
  const auto add = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (const platform::Cell& cell : frame.cells) {
    add(cell.character);
    add(cell.attribute);
  }
  // The cursor as the recorded traces hold it: a byte each.
  const auto row = static_cast<std::uint8_t>(frame.cursor.row);
  const auto column = static_cast<std::uint8_t>(frame.cursor.column);
  for (const std::uint8_t byte : {frame.mode, frame.border, row, column, static_cast<std::uint8_t>(frame.cursorVisible),
                                  frame.cursorShape.start, frame.cursorShape.end}) {
    add(byte);
  }
  return hash;
}

// Digests in runs: each distinct digest with how many polls in a row saw it.
struct TraceRun {
  std::uint32_t digest;
  std::uint64_t polls;
  friend bool operator==(const TraceRun&, const TraceRun&) = default;
};
using Trace = std::vector<TraceRun>;

// Adds one observation to a trace.
inline void Observe(Trace& trace, std::uint32_t digest) {
  if (!trace.empty() && trace.back().digest == digest) {
    ++trace.back().polls;
  } else {
    trace.push_back({digest, 1});
  }
}

// The trace as text, one run a line: the digest in hex and the number of polls.
inline std::string Format(const Trace& trace) {
  std::string text;
  char line[32];
  for (const TraceRun& run : trace) {
    std::snprintf(line, sizeof line, "%08x %llu\n", run.digest, static_cast<unsigned long long>(run.polls));
    text += line;
  }
  return text;
}

// Reads a trace back from its text.
inline Trace Parse(const std::string& text) {
  Trace trace;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.empty()) continue;
    unsigned int digest = 0;
    unsigned long long polls = 0;
    if (std::sscanf(line.c_str(), "%x %llu", &digest, &polls) == 2) trace.push_back({digest, polls});
  }
  return trace;
}

// Stands between the program and its exit-key trap: every poll runs
// `atPoll` (to digest the display, press a key...) before the real trap is
// polled, so F1 still ends the run at that poll.
class WatchingTrap final : public ForwardingTrap {
 public:
  std::function<void()> atPoll;

 private:
  void AtPoll() override {
    if (atPoll) atPoll();
  }
};

}  // namespace talmorven::testing
