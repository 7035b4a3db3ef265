// Fitting of the swimming-speed model of track 1 to the position fixes, for
// the animal of the settings (SpeedModelFit::fit).

#include "Session.h"
#include "SessionSettings.h"

void Session::Optimize() {
  if (data.track == nullptr || settings == nullptr) return;
  // The fit rebuilds the track with the tag's azimuth as it is now.
  journal.syncAzimuth(calibration.calibrated(), calibration.tagAzimuth());
  noteGeorefStep(*this, "speed_fit");
  speedModel.fit(data.track, data.sensors, calibration, data.nSamples, settings->record.animal, georef);
}
