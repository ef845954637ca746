// (r), the yardstick: the drawings written the plain C way, with no polls.
// Kept deliberately plain: every figure the benchmark reports is a ratio to it.
#pragma once

struct PlainLoop {
  unsigned seed;           // the generator's 24-bit state
  float selected[7];       // the player's combination, entries 1 to 6
  float drawn[7];          // the latest drawing, entries 1 to 6
  float count;             // drawings so far
  int hits;                // hits of the latest drawing
  float tally[4];          // drawings with 3, 4, 5 and 6 hits
  int win;                 // the latest drawing had three or more hits
};

// Seeds the generator and draws the player's combination.
void PlainStart(PlainLoop* s);
// One drawing; returns 0 once a drawing hits all six numbers.
int PlainPass(PlainLoop* s);
// Up to `drawings` drawings, fewer if one hits all six.
void PlainRun(PlainLoop* s, long drawings);
