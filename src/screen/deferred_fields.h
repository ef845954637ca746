// The two deferred operations at run time: each run stores its fields'
// values and writes nothing; WriteOut formats them into video memory (the
// tables they follow are worked out at compile time in deferred_tables.h).
// How a write travels from a screen step to the terminal:
//
//   program thread
//   1. simulation_tables.h: each screen operation is a table of steps
//      (steps.h), flattened into actions with an exit-key poll before each.
//   2. step_runner.h: most operations write each action at once, through the
//      printer and the text screen, into video memory (platform/video.h).
//   3. deferred_tables.h, at compile time: the two operations run after every
//      drawing become fields, and for each poll the pen and the fields stored
//      so far; anything such an operation may not do does not build.
//   4. here: a run of one stores each field's value after its poll; WriteOut
//      formats the fields into video memory when the console wants a frame,
//      before any other operation, and on TextScreen::WritePending.
//   5. text_screen.h: handing the cursor to the display takes the frame the
//      console asked for, unless frames are held (inside a step).
//   console thread
//   6. src/console asks for a frame once a display tick, takes it, plans what
//      to send (render.cpp) and writes it to the terminal.
//
// A field holds one value, so an earlier run is skipped by construction;
// that is sound because a field stands in one place and its text never
// shrinks (see the tables in simulation_tables.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "screen/deferred_tables.h"
#include "screen/printer.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::screen {

// The values of the deferred operations' fields, stored at their polls, and
// their writing out into video memory.
class DeferredFields final {
 public:
  static constexpr std::size_t kTables = 2;
  static constexpr std::size_t kMaxFields = 12;

  DeferredFields(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap,
                 std::array<std::span<const DeferredField>, kTables> tables);

  // Runs a deferred operation: a poll before every action and after the last,
  // each field's value stored right after its poll. `value` is a lambda over
  // the table's arguments, `value.template operator()<argument>()` the
  // field's value: the argument a constant, so that each store is one load.
  // A frame the console asked for is written out and taken at the end.
  template <const auto& kTable, class Value>
  void Run(Value value) {
    static_assert(kTable.index < kTables && kTable.fields.size() <= kMaxFields);
    // Unrolled, so that each poll is a load and a branch and each store a
    // fixed slot: a plain loop over the table cost 290 instructions a drawing more (callgrind, (b)).
    StoreEach<kTable>(trap_, values_[kTable.index], value, std::make_index_sequence<kTable.polls.size()>{});
    progress_[kTable.index] = kTable.end;
    latest_.emplace(kTable.index);
    if (screen_.Display().FrameWanted()) [[unlikely]] {
      WriteOut();
      screen_.SyncCursor();  // the frame is taken here
    }
  }

  // Formats the tables in which a field changed into video memory, with
  // frames held, and leaves the cursor and colours where the latest run left them.
  void WriteOut();

 private:
  using Values = std::array<sim::Single, kMaxFields>;

  // The trap comes in as a parameter so that it stays in a register: read
  // through the member, each poll would load the member again first.
  template <const auto& kTable, std::size_t... I, class Value>
  void StoreEach(const sim::ExitKeyTrap& trap, Values& values, Value& value, std::index_sequence<I...>) {
    ((trap.PressReady() ? Note(kTable.index, kTable.polls[I]) : void(), Store<kTable, I>(values, value)), ...);
  }
  template <const auto& kTable, std::size_t I, class Value>
  static void Store(Values& values, Value& value) {
    if constexpr (kTable.fieldAt[I].has_value()) {
      constexpr std::uint8_t kField = *kTable.fieldAt[I];
      using A = typename std::remove_cvref_t<decltype(kTable)>::ArgumentType;
      values[kField] = value.template operator()<static_cast<A>(kTable.fields[kField].argument)>();
    }
  }
  // A poll that will act on a press: records how far the run has got, then polls.
  [[gnu::noinline]] void Note(std::uint8_t table, DeferredPoll at);
  // The pen the step before a run left: the latest run's, or the text screen's own.
  Pen PenBefore() const;
  // How many fields of a table hold a value: the first ones, as a run stores
  // them in order; all of them once a run of the table has finished.
  std::size_t Held(std::size_t table) const;
  // Writes out a table in which a field changed, every field of it that holds a
  // value, in the order they were stored: what this run has not reached yet
  // first. A field's text may run into the next one's first cells (a tally
  // past 9,999,999 does), so the fields after one are written again too.
  void WriteOutTable(std::size_t table);

  TextScreen& screen_;
  Printer& printer_;
  sim::ExitKeyTrap& trap_;
  std::array<std::span<const DeferredField>, kTables> tables_;
  std::array<Values, kTables> values_{};
  // How far the latest run of each table got.
  std::array<DeferredProgress, kTables> progress_{};
  // The table that ran latest since the screen was last written out or written;
  // none: the text screen stands where the last written operation or WriteOut left it.
  std::optional<std::uint8_t> latest_;
  // Held as it was before a poll of the latest run was noted: noting
  // overwrites progress_, and a run cut short there never stores its later
  // fields again.
  std::array<std::uint8_t, kTables> stored_{};
  // What WriteOut last wrote of each field; none: never written.
  std::array<std::array<std::optional<sim::Single>, kMaxFields>, kTables> written_{};
};

}  // namespace talmorven::screen
