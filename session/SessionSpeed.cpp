// Fitting of the swimming-speed model of track 1 to the position fixes, for
// the animal of the settings (SpeedModelFit::fit).

#include <cstdio>

#include "Session.h"
#include "SessionSettings.h"

void Session::Optimize() {
  if (data.track == nullptr || settings == nullptr) return;
  if (settings->track.speedModel == SPEED_MODEL_DEPTH_RATE) {
    // One literal, so that the guide's console table finds the line in the sources.
    static const char kNoParameters[] =
        "SPEED FIT REFUSED : the depth-rate speed has no parameters to fit; choose the animal's speed model to fit it to the fixes\n";
    std::fputs(kNoParameters, stderr);
    return;
  }
  // The fit rebuilds the track with the tag's azimuth as it is now.
  journal.syncAzimuth(calibration.calibrated(), calibration.tagAzimuth());
  noteGeorefStep(*this, "speed_fit");
  speedModel.fit(data.track, data.sensors, calibration, data.nSamples, settings->record.animal, georef);
}
