// The view that notes the values of the screen as the driver hands them to
// it: what the tests check the values worked out from the cycle against.
#pragma once

#include <cstdint>

#include "app/drawing_values.h"
#include "app/forwarding_view.h"
#include "sim/interfaces.h"

namespace talmorven::testing {

using app::DrawingValues;
using app::ForwardingView;
using app::WinningDrawing;

// Notes what the driver hands to the screen, and passes it on. Its values
// are those of the last call, never the program state read afterwards,
// which by then may hold the next drawing.
class ValueRecorder final : public ForwardingView {
 public:
  void ShowStartScreen(const sim::Combination& selected) override {
    values_.player = selected;
    ForwardingView::ShowStartScreen(selected);
  }
  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override {
    values_.count = count;
    values_.drawn = drawn;
    values_.tallies = tallies;
    ForwardingView::ShowDrawResult(count, drawn, tallies);
  }
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override {
    values_.lastWinning = WinningDrawing{hits, sorted};
    ForwardingView::ShowWinningDraw(hits, sorted);
  }

  // The values noted, as those of drawing `drawing`.
  DrawingValues Values(std::uint64_t drawing) const {
    DrawingValues values = values_;
    values.drawing = drawing;
    return values;
  }

 private:
  DrawingValues values_;
};

}  // namespace talmorven::testing
