// Georeferencing of track 1 as the keys and the panel ask for it: the steps of
// the session's Georeference on track 1 at the cursor, with what each step
// leaves to the session (the cursor, the pending shift request, the body
// axes), and the positions outputs.

#include "Fixes.h"
#include "GeorefOutputs.h"
#include "RecordMagnetometer.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"
#include "timeConvert.h"

namespace {

// Finishes a step: the shift request is done, the body axes follow the moved
// track, the cursor moves.
void finishStep(Session& wp, const GeorefStep& done) {
  if (done.shifted) wp.settings->track.georefShiftPending = false;
  if (done.trackMoved) wp.WFrameFromEuler();
  if (done.cursor >= 0) wp.playback.cursor = done.cursor;
}

// A record without a magnetometer has no horizontal track to georeference:
// true after the line that says so.
bool noHeadings(const Session& wp) {
  if (!wp.data.sensors.depthOnly()) return false;
  reportNoMagnetometer("georeferencing");
  return true;
}

}  // namespace

void noteGeorefStep(Session& wp, const char* key) {
  // Without fixes the step changes nothing, and a replay would refuse it.
  if (wp.georef.fixes() != nullptr && wp.georef.fixes()->fixCount > 0) wp.journal.note(key);
}

void Session::moveNextFix(int step) {
  const int c = georef.stepFix(step, data.nSamples);
  if (c >= 0) playback.cursor = c;
}

void Session::toggleGeoref() {
  if (noHeadings(*this)) return;
  noteGeorefStep(*this, "georef_toggle");
  finishStep(*this, georef.toggle(data.track, data.nSamples, settings->track.georefShiftPending));
}

void Session::adjustForward() {
  if (noHeadings(*this)) return;
  noteGeorefStep(*this, "georef_step");
  finishStep(*this, georef.adjustForward(data.track, data.nSamples, data.smoothFactor,
                                         settings->track.georefShiftPending));
}

void Session::undoLastAdjustment() {
  if (noHeadings(*this)) return;
  noteGeorefStep(*this, "georef_undo");
  finishStep(*this, georef.undoLastAdjustment(data.track, data.nSamples));
}

void Session::allocTrackMem(int n) {
  georef.allocateUndo(n);
}

void Session::driftToFixes() {
  if (noHeadings(*this)) return;
  noteGeorefStep(*this, "georef_drift");
  georef.driftToFixes(data.track, data.nSamples);
}

void Session::fit_197a() {
  if (noHeadings(*this)) return;
  noteGeorefStep(*this, "georef_fit");
  georef.fitWindows(data.track, data.nSamples);
}

float Session::testPtrackError() {
  return georef.meanError(data.track, data.nSamples);
}

void Session::printGeoLatLon(float step) {
  writeGeoTimeLatLon(*georef.fixes(), data.track, data.nSamples, step,
                     timeConvert::secondsOf(data.tagOnH, data.tagOnM, data.tagOnS),
                     settings->record.secPerSample, outputs.stream());
}

void Session::writeGeorefPoints() {
  writeGeorefMarkers(*georef.fixes(), data.track, data.nSamples, annotations.markers(1).sample,
                     settings->record.tagOnHours, settings->record.secPerSample);
}

void Session::writeGeorefPoint() {
  ::writeGeorefPoint(outputs.stream(), data.track, data.nSamples, playback.cursor,
                     settings->record.tagOnHours, settings->record.secPerSample);
}
