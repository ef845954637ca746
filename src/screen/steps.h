// The simulator's screens as data: each screen operation is a short table of
// steps (colours, a cursor move, a text, a number through its picture, an
// empty line, another table), and the exit key is polled before every step
// and once more at the end of every table.
//
// Tables may call tables; Flatten turns one into the flat list of actions a
// run goes through, each after one poll, so that a place in a run is one index.
//
// A table's number steps name their arguments by an enum of its own, and
// Flatten is told the last one: an argument past it, through a call or
// otherwise, does not build, and a run is handed exactly that many values.
//
// A table changed in simulation_tables.h is checked by:
// - the build: for every table, an argument past its last (Flatten); for
//   the two deferred tables (ShowDrawResult, ShowWinningDraw), a step their
//   fields cannot be kept through, or two fields that overlap
//   (deferred_tables.h); tests/screen/wont_build.cpp shows each refused;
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
#include <type_traits>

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
// A table's arguments: an enum of its own, numbered from 0.
template <class A>
concept Argument = std::is_enum_v<A> && !std::is_convertible_v<A, int> &&
                   std::is_same_v<std::underlying_type_t<A>, std::uint8_t>;

template <Argument A>
constexpr std::uint8_t ArgumentNumber(A argument) {
  return static_cast<std::uint8_t>(argument);
}

template <Argument A>
constexpr Step Number(A argument, NumberPicture picture, Ending ending) {
  return {.kind = StepKind::kNumber, .argument = ArgumentNumber(argument), .ending = ending, .picture = picture};
}
template <Argument A>
constexpr Step PlainNumber(A argument, Ending ending) {
  return {.kind = StepKind::kPlainNumber, .argument = ArgumentNumber(argument), .ending = ending};
}
// Calls a table whose arguments are the caller's from `first` on.
template <std::size_t N>
constexpr Step Call(const Step (&steps)[N]) {
  return {.kind = StepKind::kCall, .called = steps, .calledLength = N};
}
template <std::size_t N, Argument A>
constexpr Step Call(const Step (&steps)[N], A first) {
  return {.kind = StepKind::kCall, .argument = ArgumentNumber(first), .called = steps, .calledLength = N};
}

// The arguments of a table that prints no numbers.
enum class NoArgument : std::uint8_t {};

// A table's actions as a run goes through them, and its arguments: `kArguments` of type `A`.
template <class A, std::size_t kSteps, std::size_t kArguments>
struct Actions {
  using ArgumentType = A;
  static constexpr std::size_t kArgumentCount = kArguments;
  std::array<Step, kSteps> steps{};

  constexpr std::size_t size() const { return kSteps; }
  constexpr const Step& operator[](std::size_t k) const { return steps[k]; }
  constexpr auto begin() const { return steps.begin(); }
  constexpr auto end() const { return steps.end(); }
};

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

constexpr bool PrintsNumber(const Step& step) {
  return step.kind == StepKind::kNumber || step.kind == StepKind::kPlainNumber;
}

}  // namespace detail

namespace detail {

template <const auto& kSteps, class A, std::size_t kArguments>
consteval auto Flatten() {
  Actions<A, ActionCount(kSteps), kArguments> actions{};
  std::size_t at = 0;
  Append(std::span<const Step>(kSteps), 0, actions.steps, at);
  for (const Step& step : actions.steps) {
    if (PrintsNumber(step) && step.argument >= kArguments) throw "a step's argument is past the table's last";
  }
  return actions;
}

}  // namespace detail

// The actions of a table in the order a run goes through them, calls
// expanded; its arguments run up to `kLast`, or it has none.
template <const auto& kSteps>
consteval auto Flatten() {
  return detail::Flatten<kSteps, NoArgument, 0>();
}
template <const auto& kSteps, Argument auto kLast>
consteval auto Flatten() {
  return detail::Flatten<kSteps, decltype(kLast), ArgumentNumber(kLast) + std::size_t{1}>();
}

}  // namespace talmorven::screen
