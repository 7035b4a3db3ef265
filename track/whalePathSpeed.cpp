// Fitting of the swimming-speed model to the position fixes: each pass runs
// the animal's speed model, dead-reckons the whole track, measures the mean
// track-to-fix distance (m) and lets the hill climber change one parameter.

#include <cstdio>

#include "Fixes.h"
#include "GUIstruct.h"
#include "Track.h"
#include "hillClimb.h"
#include "whalePath.h"

namespace {
constexpr int kFitPasses = 15;
}

void whalePath::Optimize() {
  if (track == nullptr || gui == nullptr) return;
  if (track->accelUnit == nullptr || track->eastRef == nullptr || track->northRef == nullptr) {
    fputs("NO RAW SENSOR DATA\n", stderr);
    return;
  }
  if (!track->frameCalibrated) {
    fputs("CALIBRATE TAG FIRST\n", stderr);
    return;
  }
  const int n = nSamples < track->sampleCount ? nSamples : track->sampleCount;
  // The error is measured at fixes inside the track; without one there is
  // nothing to fit to.
  int inside = 0;
  if (fixes != nullptr && fixes->fixSample != nullptr) {
    for (int i = 0; i < fixes->fixCount; ++i) {
      if (fixes->fixSample[i] >= 0 && fixes->fixSample[i] < n) ++inside;
    }
  }
  if (inside == 0) {
    fputs("NO FIXES\n", stderr);
    return;
  }
  if (climber == nullptr) climber = new hillClimb(3, speedModelParams, 10000.0f);

  for (int pass = 0; pass < kFitPasses; ++pass) {
    // Manatees and dolphins: acceleration model; every whale: fluking model.
    if (gui->record.animal == ANIMAL_MANATEE || gui->record.animal == ANIMAL_DOLPHIN) {
      track->makeSpeedManatee(n, speedModelParams);
    } else {
      track->makeSpeedHumpback(n, speedModelParams);
    }
    track->defineTrack(0, n);
    const float error = testPtrackError();
    climber->nextStep(speedModelParams, error);
    fprintf(stderr, "\nPARMS %g %g %g\n", speedModelParams[0], speedModelParams[1],
            speedModelParams[2]);
  }
  // The track shown is that of the last tested parameters; speedModelParams
  // already hold the climber's next, untested change.
  track->makeTrackBox(0, n);
}
