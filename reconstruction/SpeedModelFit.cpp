#include "SpeedModelFit.h"

#include <cstdio>

#include "Fixes.h"
#include "Georeference.h"
#include "RecordSettings.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "hillClimb.h"

namespace {

constexpr int kFitPasses = 15;
// Start score of a fitter that a fit starts itself (a mean track error, m, to beat).
constexpr float kFitterStartScore = 10000.0f;

// Fixes whose sample lies inside the first n samples.
int fixesInside(const Fixes& fixes, int n) {
  int inside = 0;
  if (fixes.fixSample != nullptr) {
    for (int i = 0; i < fixes.fixCount; ++i) {
      if (fixes.fixSample[i] >= 0 && fixes.fixSample[i] < n) ++inside;
    }
  }
  return inside;
}

}  // namespace

SpeedModelFit::SpeedModelFit() = default;
SpeedModelFit::~SpeedModelFit() = default;

void SpeedModelFit::startFor(int animal) {
  // Blue whales take the humpback values and pilot whales the beaked-whale
  // values: both are driven by the fluking model like their neighbours.
  static const float kManatee[3] = {1.1f, 0.04f, 0.09f};
  static const float kHumpback[3] = {0.4f, 0.0005f, 0.004f};
  static const float kBeaked[3] = {1.0f, 0.005f, 0.04f};
  const float* p = nullptr;
  switch (animal) {
    case ANIMAL_MANATEE:
      p = kManatee;
      break;
    case ANIMAL_HUMPBACK:
    case ANIMAL_BLUE:
      p = kHumpback;
      break;
    case ANIMAL_BEAKED:
    case ANIMAL_DOLPHIN:
    case ANIMAL_PILOT:
      p = kBeaked;
      break;
    default:
      break;
  }
  if (p != nullptr) {
    for (int i = 0; i < 3; ++i) params_[i] = p[i];
  }
  climber_ = std::make_unique<hillClimb>(3, params_, kFitterStartScore);
}

void SpeedModelFit::restart(const float start[3], float startScore) {
  for (int i = 0; i < 3; ++i) params_[i] = start[i];
  climber_ = std::make_unique<hillClimb>(3, params_, startScore);
}

void SpeedModelFit::runModel(Track& track, int count, int animal) {
  if (animal == ANIMAL_MANATEE || animal == ANIMAL_DOLPHIN) {
    track.makeSpeedManatee(count, params_);
  } else {
    track.makeSpeedHumpback(count, params_);
  }
}

void SpeedModelFit::fit(Track* track, const SensorRecord& sensors,
                        const TagCalibration& calibration, int nSamples, int animal,
                        const Georeference& georef) {
  if (track == nullptr) return;
  if (!sensors.hasAxisReferences()) {
    fputs("NO RAW SENSOR DATA\n", stderr);
    return;
  }
  if (!calibration.calibrated()) {
    fputs("CALIBRATE TAG FIRST\n", stderr);
    return;
  }
  const int n = nSamples < track->sampleCount ? nSamples : track->sampleCount;
  // The error is measured at fixes inside the track; without one there is
  // nothing to fit to.
  if (fixesInside(*georef.fixes(), n) == 0) {
    fputs("NO FIXES\n", stderr);
    return;
  }
  if (climber_ == nullptr) climber_ = std::make_unique<hillClimb>(3, params_, kFitterStartScore);

  for (int pass = 0; pass < kFitPasses; ++pass) {
    runModel(*track, n, animal);
    track->defineTrack(sensors, calibration, 0, n);
    const float error = georef.meanError(track, nSamples);
    climber_->nextStep(params_, error);
    fprintf(stderr, "\nPARMS %g %g %g\n", params_[0], params_[1], params_[2]);
  }
  // The track shown is that of the last tested parameters; params_ already
  // hold the climber's next, untested change.
  track->makeTrackBox(0, n);
}
