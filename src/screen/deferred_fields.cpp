#include "screen/deferred_fields.h"

#include <algorithm>
#include <cstring>

namespace talmorven::screen {

namespace {

// Whether a field shows a value already: written last as the same bits.
// memcmp, as the page's C++ library (emscripten's) has no std::bit_cast.
bool Shows(const std::optional<sim::Single>& written, sim::Single value) {
  return written && std::memcmp(&*written, &value, sizeof value) == 0;
}

}  // namespace

DeferredFields::DeferredFields(TextScreen& screen, Printer& printer, sim::ExitKeyTrap& trap,
                               std::array<std::span<const DeferredField>, kTables> tables)
    : screen_(screen), printer_(printer), trap_(trap), tables_(tables) {}

Pen DeferredFields::PenBefore() const {
  if (latest_) return progress_[*latest_].pen;
  return {screen_.Cursor(), screen_.Colours().foreground};
}

// An earlier run that stored 5 fields still counts when the present one has done 2: fields 2 to 4
// keep their older values.
std::size_t DeferredFields::Held(std::size_t table) const {
  return std::max(stored_[table], progress_[table].done);
}

void DeferredFields::Note(std::uint8_t table, DeferredPoll at) {
  const Pen before = PenBefore();
  stored_[table] = static_cast<std::uint8_t>(Held(table));  // the latest run's, before this one's overwrites it
  progress_[table] = {at.done, {at.place.value_or(before.place), at.foreground.value_or(before.foreground)}};
  latest_ = table;
  trap_.PollExitKey();
}

void DeferredFields::WriteOut() {
  if (!latest_) return;  // nothing stored since the screen was last written
  const platform::VideoAdapter::HoldFrames hold(screen_.Display());
  for (std::size_t table = 0; table < kTables; ++table) WriteOutTable(table);
  const Pen pen = progress_[*latest_].pen;
  screen_.PlaceCursor(pen.place);
  screen_.SetColours(pen.foreground);
  latest_.reset();  // the text screen now stands where the run left it
}

void DeferredFields::WriteOutTable(std::size_t table) {
  const std::span<const DeferredField> fields = tables_[table];
  const Values& values = values_[table];
  auto& written = written_[table];
  const std::size_t count = fields.size();
  const std::size_t held = Held(table);
  bool changed = false;
  for (std::size_t f = 0; f < held; ++f) changed = changed || !Shows(written[f], values[f]);
  if (!changed) return;
  const std::size_t done = *latest_ == table ? progress_[table].done : count;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t f = (done + n) % count;
    if (f >= held) continue;  // never stored
    const DeferredField& field = fields[f];
    screen_.PlaceCursor(field.place);
    screen_.SetColours(field.foreground);
    if (field.pictured) {
      printer_.BeginPicturePrint(field.picture);
    } else {
      printer_.BeginPrint();
    }
    printer_.PrintNumber(values[f], field.ending);
    written[f] = values[f];
  }
}

}  // namespace talmorven::screen
