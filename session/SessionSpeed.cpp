// Fitting of the swimming-speed model to the position fixes: each pass runs
// the animal's speed model, dead-reckons the whole track, measures the mean
// track-to-fix distance (m) and lets the hill climber change one parameter.

#include <cstdio>

#include "Fixes.h"
#include "SessionSettings.h"
#include "Track.h"
#include "hillClimb.h"
#include "Session.h"

namespace {
constexpr int kFitPasses = 15;
}

void Session::Optimize() {
  if (data.track == nullptr || gui == nullptr) return;
  if (data.track->sensors.accelUnit == nullptr || data.track->sensors.eastRef == nullptr || data.track->sensors.northRef == nullptr) {
    fputs("NO RAW SENSOR DATA\n", stderr);
    return;
  }
  if (!data.track->frame.frameCalibrated) {
    fputs("CALIBRATE TAG FIRST\n", stderr);
    return;
  }
  const int n = data.nSamples < data.track->sampleCount ? data.nSamples : data.track->sampleCount;
  // The error is measured at fixes inside the track; without one there is
  // nothing to fit to.
  int inside = 0;
  if (georef.fixes != nullptr && georef.fixes->fixSample != nullptr) {
    for (int i = 0; i < georef.fixes->fixCount; ++i) {
      if (georef.fixes->fixSample[i] >= 0 && georef.fixes->fixSample[i] < n) ++inside;
    }
  }
  if (inside == 0) {
    fputs("NO FIXES\n", stderr);
    return;
  }
  if (speedModel.climber == nullptr) speedModel.climber = new hillClimb(3, speedModel.speedModelParams, 10000.0f);

  for (int pass = 0; pass < kFitPasses; ++pass) {
    // Manatees and dolphins: acceleration model; every whale: fluking model.
    if (gui->record.animal == ANIMAL_MANATEE || gui->record.animal == ANIMAL_DOLPHIN) {
      data.track->makeSpeedManatee(n, speedModel.speedModelParams);
    } else {
      data.track->makeSpeedHumpback(n, speedModel.speedModelParams);
    }
    data.track->defineTrack(0, n);
    const float error = testPtrackError();
    speedModel.climber->nextStep(speedModel.speedModelParams, error);
    fprintf(stderr, "\nPARMS %g %g %g\n", speedModel.speedModelParams[0], speedModel.speedModelParams[1],
            speedModel.speedModelParams[2]);
  }
  // The track shown is that of the last tested parameters; speedModelParams
  // already hold the climber's next, untested change.
  data.track->makeTrackBox(0, n);
}
