// (r): generator, draw formula, redraw of a repeat, hit count, tallies and
// the sort of a winning drawing, as anyone would first write them.
#include "plain_loop.h"

static float Random(PlainLoop* s) {
  s->seed = (214013u * s->seed + 1744579u) & 0xFFFFFFu;
  return (float)s->seed / 16777216.0f;
}

static void Draw(PlainLoop* s) {
  for (int i = 1; i <= 6; i++) {
    int repeated;
    do {
      float product = Random(s) * 49.0f;
      s->drawn[i] = (float)(int)(product + 1.0f);
      repeated = 0;
      for (int j = i - 1; j >= 1; j--) {
        if (s->drawn[j] == s->drawn[i]) {
          repeated = 1;
          break;
        }
      }
    } while (repeated);
  }
  s->count += 1.0f;
}

static void Sort(PlainLoop* s) {
  for (int i = 2; i <= 6; i++) {
    for (int j = 6; j >= i; j--) {
      if (s->drawn[j - 1] > s->drawn[j]) {
        float t = s->drawn[j - 1];
        s->drawn[j - 1] = s->drawn[j];
        s->drawn[j] = t;
      }
    }
  }
}

void PlainStart(PlainLoop* s) {
  s->seed = 5;  // the seed 0 leaves the state's low byte, 5
  s->count = 0;
  s->hits = 0;
  s->win = 0;
  for (int i = 0; i < 7; i++) s->drawn[i] = s->selected[i] = 0;
  for (int i = 0; i < 4; i++) s->tally[i] = 0;
  Draw(s);
  Sort(s);
  for (int i = 1; i <= 6; i++) s->selected[i] = s->drawn[i];
  s->count = 0;
}

int PlainPass(PlainLoop* s) {
  Draw(s);
  s->win = 0;
  s->hits = 0;
  for (int i = 1; i <= 6; i++) {
    for (int j = 1; j <= 6; j++) {
      if (s->drawn[i] == s->selected[j]) s->hits++;
    }
  }
  if (s->hits >= 3) {
    s->tally[s->hits - 3] += 1.0f;
    s->win = 1;
    Sort(s);
  }
  return s->hits != 6;
}

void PlainRun(PlainLoop* s, long drawings) {
  for (long i = 0; i < drawings; i++) {
    if (!PlainPass(s)) return;
  }
}
