// Coordinate-wise multiplicative hill climber of a float parameter array, used
// to fit the swimming-speed model to the position fixes.
//
// It changes the caller's parameter array in place and owns only its two
// arrays. Parameters change in the order 1, 2, ..., n - 1, 0, 1, ...
#pragma once

class hillClimb {
 public:
  float* direction = nullptr;  // +1 or -1 per parameter
  float* saved = nullptr;      // each parameter's value before its last change
  int paramCount = 0;          // n
  int current = 0;             // the parameter changed last
  int best = 0;                // best error so far, truncated toward zero
  float upFactor = 1.03f;
  float downFactor = 0.97087377f;  // single-precision 1 / 1.03

  // Every direction +1, saved := a copy of params, best := trunc(initialScore);
  // no parameter is changed yet.
  hillClimb(int n, float* params, float initialScore);
  ~hillClimb();
  hillClimb(const hillClimb&) = delete;
  hillClimb& operator=(const hillClimb&) = delete;

  // Judges the last change by score (rejected when score > best: restored and
  // its direction flipped), then changes the next parameter by upFactor or
  // downFactor.
  void nextStep(float* params, float score);
};
