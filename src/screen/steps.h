// The simulator's screens as data: each screen operation is a short table of
// steps (colours, a cursor move, a text, a number through its picture, an
// empty line, another table), and the exit key is polled before every step
// and once more at the end of every table.
//
// Tables may call tables; Flatten turns one into the flat list of actions a
// run goes through, each after one poll, so that a place in a run is one index.
//
// A table changed in simulation_screen.cpp is checked by:
// - the build, for the two deferred tables (ShowDrawResult, ShowWinningDraw):
//   a step their fields cannot be kept through, or two fields that overlap,
//   does not compile (deferred_tables.h);
// - screen_test: the text, colours and cursor of each screen against the
//   examples (SimulationScreen*), the deferred fields' places, widths and
//   never-shrinking values, and a deferred run against the same table written
//   step by step at every poll (DeferredFields.*);
// - app_test: the display at every poll of four whole runs against the
//   recorded traces in tests/app/traces, kept unchanged (*ScreenTrace.*), and
//   the golden screens of --drawings in tests/app/golden (DrawingsRun.*);
// - e2e.test_screen: the screen of the real binary in a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "screen/number_picture.h"
#include "screen/printer.h"

namespace talmorven::screen {

enum class StepKind : std::uint8_t {
  kPause,       // nothing: the poll of a called table's start or end
  kWidth,       // SetWidth(column): the screen's width in columns
  kColours,     // SetColours with the first `given` of foreground, background, border
  kKeyLineOff,  // HideKeyLine
  kClear,       // ClearScreen
  kMove,        // MoveCursor(row, column)
  kText,        // a statement of the text, then the ending
  kTabText,     // a statement of a tab to `column`, then the text and the ending
  kEmptyLine,   // a statement of the empty text alone: the cursor to the next row
  kNumber,      // a statement of argument `argument` through the picture, then the ending
  kPlainNumber, // a statement of argument `argument` in the plain format, then the ending
  kCall,        // the steps of another table, with its arguments from `argument` on
};

struct Step {
  StepKind kind = StepKind::kPause;
  std::uint8_t row = 0, column = 0;  // kMove; `column` also for kTabText and kWidth
  std::uint8_t given = 0, foreground = 0, background = 0, border = 0;  // kColours
  std::uint8_t argument = 0;  // kNumber, kPlainNumber, kCall
  Ending ending = Ending::StayOnLine;
  std::string_view text{};
  NumberPicture picture = "#";
  const Step* called = nullptr;  // kCall: the table and its length
  std::uint8_t calledLength = 0;

  constexpr std::span<const Step> Called() const { return {called, calledLength}; }
};

constexpr Step Width(std::uint8_t columns) { return {.kind = StepKind::kWidth, .column = columns}; }
constexpr Step Colours(std::uint8_t foreground) {
  return {.kind = StepKind::kColours, .given = 1, .foreground = foreground};
}
constexpr Step Colours(std::uint8_t foreground, std::uint8_t background) {
  return {.kind = StepKind::kColours, .given = 2, .foreground = foreground, .background = background};
}
constexpr Step Colours(std::uint8_t foreground, std::uint8_t background, std::uint8_t border) {
  return {.kind = StepKind::kColours, .given = 3, .foreground = foreground, .background = background, .border = border};
}
constexpr Step KeyLineOff() { return {.kind = StepKind::kKeyLineOff}; }
constexpr Step Clear() { return {.kind = StepKind::kClear}; }
constexpr Step Move(std::uint8_t row, std::uint8_t column) { return {.kind = StepKind::kMove, .row = row, .column = column}; }
constexpr Step Text(std::string_view text, Ending ending) { return {.kind = StepKind::kText, .ending = ending, .text = text}; }
constexpr Step TabText(std::uint8_t column, std::string_view text, Ending ending) {
  return {.kind = StepKind::kTabText, .column = column, .ending = ending, .text = text};
}
constexpr Step EmptyLine() { return {.kind = StepKind::kEmptyLine}; }
constexpr Step Number(std::uint8_t argument, NumberPicture picture, Ending ending) {
  return {.kind = StepKind::kNumber, .argument = argument, .ending = ending, .picture = picture};
}
constexpr Step PlainNumber(std::uint8_t argument, Ending ending) {
  return {.kind = StepKind::kPlainNumber, .argument = argument, .ending = ending};
}
template <std::size_t N>
constexpr Step Call(const Step (&steps)[N], std::uint8_t firstArgument = 0) {
  return {.kind = StepKind::kCall, .argument = firstArgument, .called = steps, .calledLength = N};
}

namespace detail {

// How many actions a table comes to: a called table adds its own start and end polls.
constexpr std::size_t ActionCount(std::span<const Step> steps) {
  std::size_t count = 0;
  for (const Step& step : steps) count += step.kind == StepKind::kCall ? ActionCount(step.Called()) + 2 : 1;
  return count;
}

// Appends a table's actions, with argument numbers counted from `first`.
template <std::size_t N>
constexpr void Append(std::span<const Step> steps, std::uint8_t first, std::array<Step, N>& out, std::size_t& at) {
  for (Step step : steps) {
    if (step.kind == StepKind::kCall) {
      out[at++] = Step{};
      Append(step.Called(), static_cast<std::uint8_t>(first + step.argument), out, at);
      out[at++] = Step{};
      continue;
    }
    step.argument = static_cast<std::uint8_t>(step.argument + first);
    out[at++] = step;
  }
}

}  // namespace detail

// The actions of a table in the order a run goes through them, calls expanded.
template <const auto& kSteps>
constexpr auto Flatten() {
  std::array<Step, detail::ActionCount(kSteps)> actions{};
  std::size_t at = 0;
  detail::Append(std::span<const Step>(kSteps), 0, actions, at);
  return actions;
}

}  // namespace talmorven::screen
