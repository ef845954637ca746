#include "screen/deferred_fields.h"

#include <bit>
#include <cstring>
#include <limits>

namespace talmorven::screen {

namespace {

// Whether two stored values are the same bits; the never-stored value is a quiet NaN.
bool Same(sim::Single a, sim::Single b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

DeferredFields::DeferredFields(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap,
                               std::array<std::span<const DeferredField>, kTables> tables)
    : screen_(screen), printer_(printer), trap_(trap), tables_(tables) {
  for (Values& values : values_) values.fill(std::numeric_limits<sim::Single>::quiet_NaN());
  rendered_ = values_;
}

void DeferredFields::Note(DeferredStep at) {
  // What the step before left: the last deferred step, or the text screen's own after a written operation.
  const DeferredStep before = step_.table != 0 ? step_
                                           : DeferredStep{.row = static_cast<std::uint8_t>(screen_.CursorRow()),
                                                      .column = static_cast<std::uint8_t>(screen_.CursorColumn()),
                                                      .foreground = screen_.Foreground()};
  if (at.row == 0) at.row = before.row, at.column = before.column;
  if (at.foreground == kAsBefore) at.foreground = before.foreground;
  step_ = at;
  trap_.PollExitKey();
}

void DeferredFields::Render() {
  if (step_.table == 0) return;  // nothing stored since the screen was last written
  const platform::VideoAdapter::HoldFrames hold(screen_.Display());
  for (std::size_t table = 0; table < kTables; ++table) RenderTable(table);
  screen_.PlaceCursor(step_.row, step_.column);
  screen_.SetColours(step_.foreground);
  step_ = DeferredStep{};  // the text screen now stands where the step left it
}

void DeferredFields::RenderTable(std::size_t table) {
  const std::span<const DeferredField> fields = tables_[table];
  Values& values = values_[table];
  Values& rendered = rendered_[table];
  const std::size_t count = fields.size();
  const std::size_t done = step_.table == table + 1 ? step_.done : count;
  bool changed = false;
  for (std::size_t f = 0; f < count; ++f) changed = changed || !Same(values[f], rendered[f]);
  if (!changed) return;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t f = (done + n) % count;
    if (values[f] != values[f]) continue;  // never stored
    const DeferredField& field = fields[f];
    screen_.PlaceCursor(field.row, field.column);
    screen_.SetColours(field.foreground);
    if (field.pictured) {
      printer_.BeginPicturePrint(field.picture);
    } else {
      printer_.BeginPrint();
    }
    printer_.PrintNumber(values[f], field.ending);
    rendered[f] = values[f];
  }
}

}  // namespace talmorven::screen
