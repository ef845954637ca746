// The --drawings run, which needs no terminal: the screen after a chosen
// drawing, as text. --drawings works it out from the cycle of the drawings
// (app/screen_from_cycle.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "sim/cycle.h"
#include "sim/game.h"

namespace talmorven::app {

// Where the --drawings run reports the search for the cycle: a line on a
// terminal in the program, nothing in a test or a page.
class SearchProgress {
 public:
  // The search has drawn `done` drawings so far.
  virtual void Show(std::uint64_t done) = 0;
  // The search is over; what showed goes.
  virtual void Clear() = 0;

 protected:
  ~SearchProgress() = default;
};

// The display as text: one line per row of the mode's width, trailing blanks
// trimmed; character code 0 shows as a blank.
std::string ScreenText(const platform::Frame& frame);

// The --drawings run: works out the screen after drawing `last` from the
// cycle of the drawings, then writes it to `out`, or with `json` the values it
// is printed from as one line of JSON. Reports the search for the cycle to
// `progress` unless it is null. Plays `game`: its seed and perhaps the
// player's own selected combination. Should six hits end the run at drawing
// K <= `last`, the screen is the one of the final wait after K, and a line on
// standard error says so. Drawing 0, which there is none of, is a usage
// error. Returns the exit status.
int RunDrawings(std::uint64_t last, std::FILE* out, SearchProgress* progress, bool json = false,
                const sim::Game& game = {});

}  // namespace talmorven::app
