// The two operations that run after every drawing, as values: their tables are
// read when the program is compiled into a list of deferred fields (place,
// picture, colours) and, for every poll, where the cursor stands and which
// foreground is in force. A run of such an operation polls as its table does
// and, after each poll, stores the next field's value; nothing is written.
//
// Rendering formats the fields of a table in which one changed into video
// memory and leaves the cursor and colours where the last stored step left
// them. A field holds one value, so an earlier run is skipped by
// construction; that is sound because a field stands in one place and its
// text never shrinks (see the tables in simulation_screen.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>

#include "screen/printer.h"
#include "screen/steps.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

inline constexpr std::uint8_t kAsBefore = 0xFF;  // a foreground the step before left
inline constexpr std::uint8_t kNoField = 0xFF;

// One field of a deferred operation: where it stands, how it prints, in which foreground.
struct DeferredField {
  std::uint8_t row = 0, column = 0;
  std::uint8_t width = 0;  // the picture's, or three for a plain number: a sign, a digit, a blank
  std::uint8_t foreground = 0;
  std::uint8_t argument = 0;
  bool pictured = false;
  NumberPicture picture = "#";
  Ending ending = Ending::StayOnLine;
};

// Where a poll leaves the screen: the operation (0: none), how many of its
// fields this run has stored, the cursor (row 0: where the step before left
// it) and the foreground (kAsBefore likewise).
struct DeferredStep {
  std::uint8_t table = 0;
  std::uint8_t done = 0;
  std::uint8_t row = 0, column = 0;
  std::uint8_t foreground = kAsBefore;
};

// A deferred operation: its fields, the step at each poll (one before every
// action and one after the last), and the field each action stores.
template <std::size_t kFields, std::size_t kPolls>
struct DeferredTable {
  std::uint8_t id = 0;
  std::array<DeferredField, kFields> fields{};
  std::array<DeferredStep, kPolls> polls{};
  std::array<std::uint8_t, kPolls> fieldAt{};
  constexpr const DeferredStep& End() const { return polls[kPolls - 1]; }
};

namespace detail {

constexpr bool IsField(const Step& a) { return a.kind == StepKind::kNumber || a.kind == StepKind::kPlainNumber; }

constexpr std::size_t FieldCount(std::span<const Step> actions) {
  std::size_t count = 0;
  for (const Step& a : actions) count += IsField(a) ? 1 : 0;
  return count;
}

// The cursor after `width` characters from (row, column) and the ending, as the printer moves it.
constexpr std::pair<std::uint8_t, std::uint8_t> After(std::uint8_t row, std::uint8_t column, int width, Ending ending) {
  const int room = platform::kNarrowColumns - column + 1;
  if (width > room) throw "a deferred field must fit its row";
  if (width == room) row = static_cast<std::uint8_t>(row + 1), column = 1;
  else column = static_cast<std::uint8_t>(column + width);
  if (ending == Ending::EndOfLine) row = static_cast<std::uint8_t>(row + 1), column = 1;
  if (row >= kTextWindowRows) throw "a deferred operation must not scroll";
  return {row, column};
}

}  // namespace detail

namespace detail {

// Moves `at` past one action of a deferred operation; a number becomes `field`
// (and true is returned). Anything a deferred operation may not do does not
// build.
constexpr bool Pass(const Step& a, DeferredStep& at, DeferredField& field) {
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
      at.row = a.row, at.column = a.column;
      return false;
    case StepKind::kEmptyLine:
      if (at.row == 0) throw "an empty line needs a known place";
      std::tie(at.row, at.column) = After(at.row, at.column, 0, Ending::EndOfLine);
      return false;
    case StepKind::kNumber:
    case StepKind::kPlainNumber: {
      if (at.row == 0 || at.foreground == kAsBefore) throw "a deferred field needs a known place and foreground";
      const bool pictured = a.kind == StepKind::kNumber;
      const auto width = static_cast<std::uint8_t>(pictured ? a.picture.Width() : 3);
      field = {at.row, at.column, width, at.foreground, a.argument, pictured, a.picture, a.ending};
      std::tie(at.row, at.column) = After(at.row, at.column, width, a.ending);
      return true;
    }
    default:
      throw "a deferred operation only colours, moves and prints numbers";
  }
}

}  // namespace detail

// Reads a flattened table as a deferred operation starting from `entry`: every
// field needs a known place and foreground, and the end leaves both known.
template <const auto& kActions>
consteval auto DeriveDeferred(std::uint8_t id, DeferredStep entry) {
  DeferredTable<detail::FieldCount(kActions), kActions.size() + 1> table{.id = id};
  DeferredStep at{.table = id, .done = 0, .row = entry.row, .column = entry.column, .foreground = entry.foreground};
  for (std::size_t k = 0; k < kActions.size(); ++k) {
    table.polls[k] = at;
    table.fieldAt[k] = kNoField;
    DeferredField field;
    if (!detail::Pass(kActions[k], at, field)) continue;
    table.fieldAt[k] = at.done;
    table.fields[at.done++] = field;
  }
  if (at.row == 0 || at.foreground == kAsBefore) throw "a deferred operation ends with a known cursor and foreground";
  table.polls[kActions.size()] = at;
  table.fieldAt[kActions.size()] = kNoField;
  return table;
}

// Whether no two fields overlap at their widths: each stands in a place of its own.
template <std::size_t N>
constexpr bool FieldsApart(const std::array<DeferredField, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      const DeferredField &a = fields[i], &b = fields[j];
      if (a.row == b.row && a.column < b.column + b.width && b.column < a.column + a.width) return false;
    }
  }
  return true;
}

// The values of the deferred operations' fields, stored at their polls, and
// their rendering into video memory.
class DeferredFields final {
 public:
  static constexpr std::size_t kTables = 2;
  static constexpr std::size_t kMaxFields = 12;

  DeferredFields(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap,
                 std::array<std::span<const DeferredField>, kTables> tables);

  // Runs a deferred operation: a poll before every action and after the last,
  // each field's value stored right after its poll; `value(argument)` gives
  // it. A frame the console asked for is rendered and taken at the end.
  template <const auto& kTable, class Value>
  void Run(Value value) {
    static_assert(kTable.id >= 1 && kTable.id <= kTables && kTable.fields.size() <= kMaxFields);
    // Unrolled, so that each poll is a load and a branch and each store a
    // fixed slot: a plain loop over the table cost 290 instructions a drawing more (callgrind, (b)).
    StoreEach<kTable>(trap_, values_[kTable.id - 1], value, std::make_index_sequence<kTable.polls.size()>{});
    step_ = kTable.End();
    if (screen_.Display().FrameWanted()) [[unlikely]] {
      Render();
      screen_.SyncCursor();  // the frame is taken here
    }
  }

  // Formats the tables in which a field changed into video memory, with
  // frames held, and leaves the cursor and colours where the last stored step did.
  void Render();

 private:
  using Values = std::array<sim::Single, kMaxFields>;

  // The trap comes in as a parameter so that it stays in a register: read
  // through the member, each poll would load the member again first.
  template <const auto& kTable, std::size_t... I, class Value>
  void StoreEach(const sim::ExitKeyTrap& trap, Values& values, Value& value, std::index_sequence<I...>) {
    ((trap.PressReady() ? Note(kTable.polls[I]) : void(), Store<kTable, I>(values, value)), ...);
  }
  template <const auto& kTable, std::size_t I, class Value>
  static void Store(Values& values, Value& value) {
    constexpr std::uint8_t kField = kTable.fieldAt[I];
    if constexpr (kField != kNoField) values[kField] = value(kTable.fields[kField].argument);
  }
  // A poll that will act on a press: records the step it stands at, then polls.
  [[gnu::noinline]] void Note(DeferredStep at);
  // Renders a table in which a field changed, every field of it, in the
  // order they were stored: what this run has not reached yet first. A
  // field's text may run into the next one's first cells (a tally past
  // 9,999,999 does), so the fields after one are written again too.
  void RenderTable(std::size_t table);

  TextScreen& screen_;
  Printer& printer_;
  sim::ExitKeyTrap& trap_;
  std::array<std::span<const DeferredField>, kTables> tables_;
  std::array<Values, kTables> values_;
  std::array<Values, kTables> rendered_;
  DeferredStep step_;
};

}  // namespace talmorven::screen
