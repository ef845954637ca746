// The two deferred operations as tables, worked out when the program is
// compiled from their steps (the store and write-out at run time are in
// deferred_fields.h, which also says how a write travels from a screen step
// to the terminal, and where these tables stand on the way).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "screen/position.h"
#include "screen/printer.h"
#include "screen/steps.h"
#include "screen/text_screen.h"

namespace talmorven::screen {

// Where the next character goes and in which foreground.
struct Pen {
  Position place;
  std::uint8_t foreground = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// One field of a deferred operation: where it stands, how it prints, in which foreground.
struct DeferredField {
  Position place;
  std::uint8_t width = 0;  // the picture's, or three for a plain number: a sign, a digit, a blank
  std::uint8_t foreground = 0;
  std::uint8_t argument = 0;
  bool pictured = false;
  NumberPicture picture = "#";
  Ending ending = Ending::StayOnLine;
};

// Where a poll of a deferred operation stands: how many fields the run has
// stored, and the pen, as far as the table itself has set it; what it has not
// set yet is what the step before left.
struct DeferredPoll {
  std::uint8_t done = 0;
  std::optional<Position> place;
  std::optional<std::uint8_t> foreground;
};

// How far a run of a deferred operation has got: how many fields it has
// stored, and the pen where it stands.
struct DeferredProgress {
  std::uint8_t done = 0;
  Pen pen;
  friend bool operator==(const DeferredProgress&, const DeferredProgress&) = default;
};

// A deferred operation: its fields, the poll before every action and after
// the last, the field each action stores, and where a whole run leaves the
// screen. Its fields' arguments are of type `A`.
template <class A, std::size_t kFields, std::size_t kPolls>
struct DeferredTable {
  using ArgumentType = A;
  std::uint8_t index = 0;  // which of the deferred operations
  std::array<DeferredField, kFields> fields{};
  std::array<DeferredPoll, kPolls> polls{};
  std::array<std::optional<std::uint8_t>, kPolls> fieldAt{};
  DeferredProgress end{};
};

namespace detail {

constexpr std::size_t FieldCount(std::span<const Step> actions) {
  std::size_t count = 0;
  for (const Step& a : actions) count += PrintsNumber(a) ? 1 : 0;
  return count;
}

// The cursor after `width` characters from `at` and the ending, as the printer moves it.
constexpr Position After(Position at, int width, Ending ending) {
  const int room = platform::kNarrowColumns - at.column + 1;
  if (width > room) throw "a deferred field must fit its row";
  if (width == room) at = {at.row + 1, 1};
  else at.column += width;
  if (ending == Ending::EndOfLine) at = {at.row + 1, 1};
  if (at.row >= kTextWindowRows) throw "a deferred operation must not scroll";
  return at;
}

// Moves `at` past one action of a deferred operation; a number becomes
// `field` (and true is returned). Anything a deferred operation may not do
// does not build.
constexpr bool Pass(const Step& a, DeferredPoll& at, DeferredField& field) {
  switch (a.kind) {
    case StepKind::kPause:
      return false;
    case StepKind::kColours:
      if (a.given != 1 || a.foreground > 31) throw "a deferred operation sets a valid foreground only";
      at.foreground = a.foreground;
      return false;
    case StepKind::kMove:
      if (a.row < 1 || a.row >= kTextWindowRows || a.column < 1 || a.column > platform::kNarrowColumns)
        throw "a deferred move stays inside the text window";
      at.place = Position{a.row, a.column};
      return false;
    case StepKind::kEmptyLine:
      if (!at.place) throw "an empty line needs a known place";
      at.place = After(*at.place, 0, Ending::EndOfLine);
      return false;
    case StepKind::kNumber:
    case StepKind::kPlainNumber: {
      if (!at.place || !at.foreground) throw "a deferred field needs a known place and foreground";
      const bool pictured = a.kind == StepKind::kNumber;
      const auto width = static_cast<std::uint8_t>(pictured ? a.picture.Width() : 3);
      field = {*at.place, width, *at.foreground, a.argument, pictured, a.picture, a.ending};
      at.place = After(*at.place, width, a.ending);
      return true;
    }
    default:
      throw "a deferred operation only colours, moves and prints numbers";
  }
}

}  // namespace detail

// Reads a flattened table as deferred operation `index`, entered with the pen
// `entry` (none: wherever the step before left it): every field needs a known
// place and foreground, and the end leaves both known.
template <const auto& kActions>
consteval auto DeriveDeferred(std::uint8_t index, std::optional<Pen> entry = std::nullopt) {
  using A = typename std::remove_cvref_t<decltype(kActions)>::ArgumentType;
  DeferredTable<A, detail::FieldCount(kActions.steps), kActions.size() + 1> table{.index = index};
  DeferredPoll at;
  if (entry) at.place = entry->place, at.foreground = entry->foreground;
  for (std::size_t k = 0; k < kActions.size(); ++k) {
    table.polls[k] = at;
    DeferredField field;
    if (!detail::Pass(kActions[k], at, field)) continue;
    table.fieldAt[k] = at.done;
    table.fields[at.done++] = field;
  }
  if (!at.place || !at.foreground) throw "a deferred operation ends with a known cursor and foreground";
  table.polls[kActions.size()] = at;
  table.end = {at.done, {*at.place, *at.foreground}};
  return table;
}

// Whether no two fields overlap at their widths: each stands in a place of its own.
template <std::size_t N>
constexpr bool FieldsApart(const std::array<DeferredField, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      const Position a = fields[i].place, b = fields[j].place;
      if (a.row == b.row && a.column < b.column + fields[j].width && b.column < a.column + fields[i].width)
        return false;
    }
  }
  return true;
}

}  // namespace talmorven::screen
