#include "hillClimb.h"

hillClimb::hillClimb(int n, float* params, float initialScore) {
  paramCount = n > 0 ? n : 0;
  direction = new float[paramCount > 0 ? paramCount : 1]();
  saved = new float[paramCount > 0 ? paramCount : 1]();
  for (int i = 0; i < paramCount; ++i) {
    direction[i] = 1.0f;
    saved[i] = params[i];
  }
  current = 0;
  best = static_cast<int>(initialScore);
}

hillClimb::~hillClimb() {
  delete[] direction;
  delete[] saved;
}

void hillClimb::nextStep(float* params, float score) {
  if (paramCount <= 0) return;
  // best is an integer: a score counts as no worse only when it is at most
  // that integer (after 12.7 is stored as 12, a score of 12.5 is rejected).
  // A score that is not a number never counts as better.
  if (!(score <= static_cast<float>(best))) {
    params[current] = saved[current];
    direction[current] = -direction[current];
  } else {
    best = static_cast<int>(score);
  }
  current = (current + 1) % paramCount;
  saved[current] = params[current];
  params[current] = params[current] * (direction[current] > 0.0f ? upFactor : downFactor);
}
