// (f), the limit: the same drawings with a mask of the numbers drawn for
// repeats and a popcount for the hits, no polls. Reported with no target.
#pragma once

#include "plain_loop.h"

// Up to `drawings` drawings after PlainStart or an earlier run, fewer if one hits all six.
void MaskRun(PlainLoop* s, long drawings);
