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
#include <optional>
#include <utility>
#include <vector>

#include "sim/drawing_number.h"
#include "sim/game.h"
#include "sim/interfaces.h"
#include "sim/numbers.h"
#include "sim/screen_values.h"
#include "sim/unpolled_drawing.h"

namespace talmorven::testing {
struct CycleProbe;
}  // namespace talmorven::testing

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

  // Runs the first pass of `game` from the start; `progress(done)` is called every kReportEvery drawings.
  template <class Progress>
  DrawingCycle(const Generator& generator, const Game& game, Progress&& progress) {
    FirstPass(generator, game, progress);
  }

  // The screen once drawing `asked` is complete; after six hits, the screen
  // of that drawing, the last there is, in the final wait.
  ScreenValues At(DrawingNumber asked) const {
    const std::uint64_t n = sixHits_ ? std::min(asked.Value(), *sixHits_) : asked.Value();
    const std::uint64_t laps = n < repeat_ ? 0 : (n - start_) / (repeat_ - start_);
    const std::uint64_t same = n < repeat_ ? n : start_ + (n - start_) % (repeat_ - start_);
    ScreenValues v{.drawing = n, .count = CountedTo(n), .selected = selected_, .drawn = Redraw(same).drawn,
                   .tallies = {}, .lastWinning = std::nullopt, .theEnd = n == sixHits_};
    const Counts before = Before(same + 1), lap = Minus(Before(repeat_), Before(start_));
    for (std::size_t h = 0; h < v.tallies.size(); ++h) v.tallies[h] = CountedTo(before[h] + laps * lap[h]);
    ShowLastWin(v, n, same, laps);
    return v;
  }

  // The drawing with six hits that ends the run, if one does.
  std::optional<std::uint64_t> EndsAt() const { return sixHits_; }

 private:
  // Where the cycle lies and how far the search went: what the tests check
  // and the benchmark counts, which the run itself never needs.
  friend struct testing::CycleProbe;

  using Counts = std::array<std::uint64_t, 4>;
  // The winning drawings' counts are kept every so many of them; those in between are counted.
  static constexpr std::size_t kCountEvery = 1 << 8;

  // Whether two masks share three numbers or more: with the two lowest they
  // share taken out, any is left. No loop: the first pass looks at every
  // drawing, and most share fewer than three, which a loop that counted them
  // would mispredict at its end.
  static bool ThreeOrMoreCommon(std::uint64_t a, std::uint64_t b) {
    std::uint64_t common = a & b;
    common &= common - 1;
    common &= common - 1;
    return common != 0;
  }

  template <class Progress>
  void FirstPass(Generator generator, const Game& game, Progress& progress) {
    selected_ = SelectedCombination(generator, game);
    const std::uint64_t selected = MaskOf(selected_);
    // One bit a state: 2 MiB for the 2^24 states of the program's generator.
    std::vector<std::uint64_t> seen((Generator::kStates + 63) / 64);
    for (std::uint64_t k = 1;; ++k) {
      const std::uint32_t state = generator.State();
      std::uint64_t& word = seen[state >> 6];
      const std::uint64_t bit = std::uint64_t{1} << (state & 63);
      if ((word & bit) != 0) [[unlikely]] return Close(k, state);
      word |= bit;
      if ((k - 1) % kKeepEvery == 0) [[unlikely]] kept_.push_back(state);
      const std::uint64_t drawn = NextNumbers(generator);
      if (ThreeOrMoreCommon(drawn, selected)) [[unlikely]] {
        const int hits = fast::CommonNumbers(drawn, selected);
        Add(k, hits);
        if (hits == kEntries) return EndAt(k);
      }
      if (k % kReportEvery == 0) [[unlikely]] progress(k);
    }
  }

  // Notes that drawing `repeat` starts from `state`, which an earlier drawing
  // started from: the cycle's start. Drawing on from there, the states up to
  // `repeat` are the first pass's, each seen once, so the first kept state
  // that comes up, `on` drawings later, is the one of its own drawing, and the
  // start is `on` drawings before it. A cycle too short to hold a kept state
  // comes back to `state` first, after as many drawings as it is long.
  void Close(std::uint64_t repeat, std::uint32_t state) {
    repeat_ = repeat;
    searched_ = repeat - 1;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> kept;  // each kept state and its drawing
    for (std::size_t i = 0; i < kept_.size(); ++i) kept.emplace_back(kept_[i], i * kKeepEvery + 1);
    std::sort(kept.begin(), kept.end());
    Generator generator(state);
    for (std::uint64_t on = 0;; ++on) {
      if (on > 0 && generator.State() == state) {
        start_ = repeat - on;
        return;
      }
      const auto found = std::lower_bound(kept.begin(), kept.end(), std::pair(generator.State(), std::uint64_t{0}));
      if (found != kept.end() && found->first == generator.State()) {
        start_ = found->second - on;
        return;
      }
      NextNumbers(generator);
      ++searched_;
    }
  }
  // Six hits at drawing `last`: nothing after it is ever drawn, nothing repeats.
  void EndAt(std::uint64_t last) {
    sixHits_ = last;
    searched_ = last;
    start_ = repeat_ = last + 1;
  }

  // A winning drawing of the first pass, as its number and its hits less 3 in 32 bits.
  static std::uint64_t DrawingOf(std::uint32_t win) { return win >> 2; }
  static int KindOf(std::uint32_t win) { return static_cast<int>(win & 3); }

  void Add(std::uint64_t drawing, int hits) {
    if (wins_.size() % kCountEvery == 0) counted_.push_back(upTo_);
    ++upTo_[hits - 3];
    wins_.push_back(static_cast<std::uint32_t>(drawing << 2 | static_cast<std::uint64_t>(hits - 3)));
  }

  // The first winning drawing past drawing `k`, or the end.
  std::vector<std::uint32_t>::const_iterator WinsUpTo(std::uint64_t k) const {
    return std::partition_point(wins_.begin(), wins_.end(), [k](std::uint32_t w) { return DrawingOf(w) <= k; });
  }

  // The winning drawings of each kind before drawing `k` of the first pass.
  Counts Before(std::uint64_t k) const {
    const std::size_t wins = static_cast<std::size_t>(WinsUpTo(k - 1) - wins_.begin());
    if (wins == 0) return Counts{};
    const std::size_t from = (wins - 1) / kCountEvery;
    Counts counts = counted_[from];
    for (std::size_t i = from * kCountEvery; i < wins; ++i) ++counts[KindOf(wins_[i])];
    return counts;
  }
  static Counts Minus(Counts a, const Counts& b) {
    for (std::size_t h = 0; h < a.size(); ++h) a[h] -= b[h];
    return a;
  }

  // Drawing `k` of the first pass, drawn again from the nearest start state kept before it.
  DrawingOutcome Redraw(std::uint64_t k) const {
    const std::uint64_t from = (k - 1) / kKeepEvery;
    Generator generator(kept_[static_cast<std::size_t>(from)]);
    for (std::uint64_t i = from * kKeepEvery + 1; i < k; ++i) NextNumbers(generator);
    return NextDrawing(generator, MaskOf(selected_));
  }

  // The last winning drawing up to drawing `n`, which repeats drawing `same` after `laps` laps.
  void ShowLastWin(ScreenValues& v, std::uint64_t n, std::uint64_t same, std::uint64_t laps) const {
    const auto after = WinsUpTo(same);
    const bool inLap = after != wins_.begin() && (laps == 0 || DrawingOf(*std::prev(after)) >= start_);
    const bool lapHasWin = !wins_.empty() && DrawingOf(wins_.back()) >= start_;
    std::uint64_t first = 0;  // its drawing in the first pass
    std::uint64_t last = 0;   // and the one it is up to drawing `n`
    if (inLap) {
      first = DrawingOf(*std::prev(after));
      last = n - (same - first);
    } else if (laps > 0 && lapHasWin) {
      first = DrawingOf(wins_.back());
      last = n - (same - first) - (repeat_ - start_);
    } else if (after != wins_.begin()) {
      first = last = DrawingOf(*std::prev(after));
    } else {
      return;
    }
    const DrawingOutcome win = Redraw(first);
    v.lastWinning = WinningDrawing{.drawing = last, .hits = win.hits, .sorted = win.sorted};
  }

  Combination selected_{};
  std::uint64_t start_ = 0;   // the first drawing that comes back
  std::uint64_t repeat_ = 0;  // the first drawing that repeats an earlier one
  std::optional<std::uint64_t> sixHits_;
  std::uint64_t searched_ = 0;  // the first pass's drawings and those that found where the cycle starts
  std::vector<std::uint32_t> kept_;  // the start states of drawings 1, 1 + kKeepEvery, ...
  std::vector<std::uint32_t> wins_;  // the winning drawings of the first pass, in order
  std::vector<Counts> counted_;      // the winning drawings of each kind before wins_[i * kCountEvery]
  Counts upTo_{};                    // the winning drawings of each kind so far
};

}  // namespace talmorven::sim
