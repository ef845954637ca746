// The screen after any drawing, worked out from the first cycle of the
// drawings. The generator state at the start of a drawing determines that
// drawing and all after it, so once a start state comes back the drawings
// repeat: drawing N is a drawing of the first pass, and each tally is the
// first pass's count plus the cycle's count for every lap. The cycle is found
// at run time; neither its place nor its length nor a tally is built in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "sim/interfaces.h"
#include "sim/screen_values.h"
#include "sim/unpolled_drawing.h"

namespace talmorven::sim {

// How many drawings pass between two reports of the drawings done, here and
// wherever a long run of drawings shows its progress.
inline constexpr std::uint64_t kReportEvery = 1 << 14;

// A single-precision counter raised `n` times from 0: it stops where adding 1 no longer changes it.
inline Single CountedTo(std::uint64_t n) {
  constexpr std::uint64_t kStops = std::uint64_t{1} << std::numeric_limits<Single>::digits;
  return static_cast<Single>(std::min(n, kStops));
}

// The drawings' first pass, up to the first start state seen twice (or six
// hits, which end the run). The generator needs State(), a constructor from a
// state and kStates, the number of states.
template <class Generator>
class DrawingCycle {
 public:
  // Every so many drawings a start state is kept.
  static constexpr std::uint64_t kKeepEvery = 1 << 12;

  // Runs the first pass from the start; `progress(done)` is called every kReportEvery drawings.
  template <class Progress>
  DrawingCycle(const Generator& generator, Progress&& progress) : generator_(generator) {
    FirstPass(progress);
  }

  // The screen once drawing `asked` (from 1) is complete; after six hits, the
  // screen of that drawing, the last there is.
  ScreenValues At(std::uint64_t asked) const {
    const std::uint64_t n = sixHits_ != 0 ? std::min(asked, sixHits_) : asked;
    const std::uint64_t laps = n < repeat_ ? 0 : (n - start_) / (repeat_ - start_);
    const std::uint64_t same = n < repeat_ ? n : start_ + (n - start_) % (repeat_ - start_);
    ScreenValues v{.drawing = asked, .count = CountedTo(n), .player = selected_, .drawn = Redraw(same).drawn,
                   .tallies = {}, .lastWinning = std::nullopt};
    const Counts before = Before(same + 1), lap = Minus(Before(repeat_), Before(start_));
    for (std::size_t h = 0; h < v.tallies.size(); ++h) v.tallies[h] = CountedTo(before[h] + laps * lap[h]);
    ShowLastWin(v, n, same, laps);
    return v;
  }

  std::uint64_t CycleStart() const { return start_; }  // the first drawing that comes back
  std::uint64_t Repeat() const { return repeat_; }     // the first drawing that repeats an earlier one
  std::uint64_t SixHits() const { return sixHits_; }   // the drawing with six hits that ends the run; 0: none

 private:
  using Counts = std::array<std::uint64_t, 4>;
  struct Win {
    std::uint32_t drawing;
    Counts upTo;  // the drawings of each kind up to this one, this one included
  };

  template <class Progress>
  void FirstPass(Progress& progress) {
    Generator generator = generator_;
    selected_ = PlayersCombination(generator);
    selectedMask_ = MaskOf(selected_);
    std::vector<bool> seen(Generator::kStates);
    for (std::uint64_t k = 1;; ++k) {
      const std::uint32_t state = generator.State();
      if (seen[state]) return Close(k, state);
      seen[state] = true;
      if ((k - 1) % kKeepEvery == 0) kept_.push_back(state);
      const DrawingOutcome drawing = NextDrawing(generator, selectedMask_);
      if (drawing.hits > 2) Add(k, static_cast<int>(drawing.hits));
      if (drawing.hits == Single{6}) return EndAt(k);
      if (k % kReportEvery == 0) progress(k);
    }
  }

  // Notes that drawing `repeat` starts from `state`, which an earlier drawing started from.
  void Close(std::uint64_t repeat, std::uint32_t state) {
    repeat_ = repeat;
    Generator generator = generator_;
    PlayersCombination(generator);
    start_ = 1;
    while (generator.State() != state) {
      NextDrawing(generator, selectedMask_);
      ++start_;
    }
  }
  // Six hits at drawing `last`: nothing after it is ever drawn, nothing repeats.
  void EndAt(std::uint64_t last) {
    sixHits_ = last;
    start_ = repeat_ = last + 1;
  }

  void Add(std::uint64_t drawing, int hits) {
    Counts upTo = wins_.empty() ? Counts{} : wins_.back().upTo;
    ++upTo[hits - 3];
    wins_.push_back({static_cast<std::uint32_t>(drawing), upTo});
  }

  // The winning drawings of each kind before drawing `k` of the first pass.
  Counts Before(std::uint64_t k) const {
    const auto after = std::partition_point(wins_.begin(), wins_.end(), [k](const Win& w) { return w.drawing < k; });
    return after == wins_.begin() ? Counts{} : std::prev(after)->upTo;
  }
  static Counts Minus(Counts a, const Counts& b) {
    for (std::size_t h = 0; h < a.size(); ++h) a[h] -= b[h];
    return a;
  }

  // Drawing `k` of the first pass, drawn again from the nearest start state kept before it.
  DrawingOutcome Redraw(std::uint64_t k) const {
    const std::uint64_t from = (k - 1) / kKeepEvery;
    Generator generator(kept_[from]);
    for (std::uint64_t i = from * kKeepEvery + 1; i < k; ++i) NextDrawing(generator, selectedMask_);
    return NextDrawing(generator, selectedMask_);
  }

  // The last winning drawing up to drawing `n`, which repeats drawing `same` after `laps` laps.
  void ShowLastWin(ScreenValues& v, std::uint64_t n, std::uint64_t same, std::uint64_t laps) const {
    const auto after =
        std::partition_point(wins_.begin(), wins_.end(), [same](const Win& w) { return w.drawing <= same; });
    const bool inLap = after != wins_.begin() && (laps == 0 || std::prev(after)->drawing >= start_);
    const bool lapHasWin = !wins_.empty() && wins_.back().drawing >= start_;
    std::uint64_t first = 0;  // its drawing in the first pass
    std::uint64_t last = 0;   // and the one it is up to drawing `n`
    if (inLap) {
      first = std::prev(after)->drawing;
      last = n - (same - first);
    } else if (laps > 0 && lapHasWin) {
      first = wins_.back().drawing;
      last = n - (same - first) - (repeat_ - start_);
    } else if (after != wins_.begin()) {
      first = last = std::prev(after)->drawing;
    } else {
      return;
    }
    const DrawingOutcome win = Redraw(first);
    v.lastWinning = WinningDrawing{.drawing = last, .hits = win.hits, .sorted = win.sorted};
  }

  Generator generator_;
  Combination selected_{};
  std::uint64_t selectedMask_ = 0;
  std::uint64_t start_ = 0, repeat_ = 0, sixHits_ = 0;
  std::vector<std::uint32_t> kept_;  // the start states of drawings 1, 1 + kKeepEvery, ...
  std::vector<Win> wins_;
};

}  // namespace talmorven::sim
