// The view that notes the values of the screen as the driver hands them to
// it: what the tests check the values worked out from the cycle against.
#pragma once

#include <cstdint>

#include "app/forwarding_view.h"
#include "sim/interfaces.h"
#include "sim/screen_values.h"

namespace talmorven::testing {

using app::ForwardingView;

// Notes what the driver hands to the screen, and passes it on. Its values
// are those of the last call, never the program state read afterwards,
// which by then may hold the next drawing; the drawings are its own count.
class ValueRecorder final : public ForwardingView {
 public:
  void ShowStartScreen(const sim::Combination& selected) override {
    values_.selected = selected;
    ForwardingView::ShowStartScreen(selected);
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    values_.count = count;
    values_.drawn = drawn;
    values_.tallies = tallies;
    ++shown_;
    ForwardingView::ShowDrawResult(count, drawn, tallies);
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
    values_.lastWinning = sim::WinningDrawing{.drawing = shown_, .hits = hits, .sorted = sorted};
    ForwardingView::ShowWinningDraw(hits, sorted);
  }
  void ShowEndMessage() override {
    values_.theEnd = true;
    ForwardingView::ShowEndMessage();
  }

  // The values noted, as those of the last drawing shown.
  sim::ScreenValues Values() const {
    sim::ScreenValues values = values_;
    values.drawing = shown_;
    return values;
  }

 private:
  sim::ScreenValues values_;
  std::uint64_t shown_ = 0;  // the drawings whose result was shown
};

}  // namespace talmorven::testing
