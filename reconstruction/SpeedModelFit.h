// The swimming-speed model's parameters and their fitter.
#pragma once

class hillClimb;

// The swimming-speed model's parameters and their fitter.
struct SpeedModelFit {
  float speedModelParams[3] = {};  // thrust gain, linear drag, quadratic drag
  hillClimb* climber = nullptr;    // fitter of speedModelParams
};
