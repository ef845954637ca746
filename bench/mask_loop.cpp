// (f): the state in locals for the whole run, repeats found in a 64-bit
// mask, hits counted as a popcount against the player's mask.
#include "mask_loop.h"

#include <bit>
#include <cstdint>

namespace {

struct Drawing {
  float drawn[7];
  std::uint64_t mask;
};

// Six different numbers in the order drawn; advances `seed`.
void Draw(unsigned& seed, Drawing& d) {
  d.mask = 0;
  for (int i = 1; i <= 6; i++) {
    int number;
    do {
      seed = (214013u * seed + 1744579u) & 0xFFFFFFu;
      const float product = static_cast<float>(seed) / 16777216.0f * 49.0f;
      number = static_cast<int>(product + 1.0f);
    } while (d.mask >> number & 1);
    d.mask |= std::uint64_t{1} << number;
    d.drawn[i] = static_cast<float>(number);
  }
}

// The plain fifteen comparisons of the program's sort.
void Sort(float* drawn) {
  for (int i = 2; i <= 6; i++) {
    for (int j = 6; j >= i; j--) {
      if (drawn[j - 1] > drawn[j]) {
        const float t = drawn[j - 1];
        drawn[j - 1] = drawn[j];
        drawn[j] = t;
      }
    }
  }
}

}  // namespace

void MaskRun(PlainLoop* s, long drawings) {
  unsigned seed = s->seed;
  float count = s->count, tally[4] = {s->tally[0], s->tally[1], s->tally[2], s->tally[3]};
  std::uint64_t selected = 0;
  for (int i = 1; i <= 6; i++) selected |= std::uint64_t{1} << static_cast<int>(s->selected[i]);
  Drawing d{};
  int hits = s->hits;
  for (long n = 0; n < drawings; n++) {
    Draw(seed, d);
    count += 1.0f;
    hits = std::popcount(d.mask & selected);
    if (hits >= 3) {
      tally[hits - 3] += 1.0f;
      Sort(d.drawn);
      if (hits == 6) break;
    }
  }
  s->seed = seed;
  s->count = count;
  s->hits = hits;
  s->win = hits >= 3;
  for (int i = 0; i < 4; i++) s->tally[i] = tally[i];
  for (int i = 1; i <= 6; i++) s->drawn[i] = d.drawn[i];
}
