// The tag azimuth of track 1 found from the record itself: fitted to the
// fixes (reconstruction/AzimuthFit.h) or read from the dive edges
// (analysis/DiveAzimuth.h), then set through the typed value's path.
//
// Angles in degrees; distances in m.
#include <cstdio>
#include <string>

#include "AzimuthFit.h"
#include "DiveAzimuth.h"
#include "DiveRule.h"
#include "Fixes.h"
#include "RecordMagnetometer.h"
#include "SensorRecord.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TagCalibration.h"
#include "Track.h"

namespace {

// Track 1 is a raw record with a calibrated frame whose track is not saved:
// the state in which a typed azimuth is taken.
bool azimuthMayChange(const Session& wp) {
  return wp.data.track != nullptr && wp.data.sensors.hasAxisReferences() &&
         wp.calibration.calibrated() && wp.settings->track.dataState == DATA_CALIBRATED;
}

// Whether the azimuth may be found now; when not, one line says why: a
// record without a magnetometer, else `refused` (a format of a reason and
// the azimuth, degrees) with the calibration to do first.
bool mayFindAzimuth(const Session& wp, const char* what, const char* refused) {
  if (wp.data.track != nullptr && wp.data.sensors.depthOnly()) {
    reportNoMagnetometer(what);
    return false;
  }
  if (azimuthMayChange(wp)) return true;
  std::fprintf(stderr, refused, "calibrate the tag first (the azimuth is fixed once the track is saved)",
               wp.calibration.shownAzimuth());
  return false;
}

// Sets the azimuth found as a typed value would be set.
bool setFoundAzimuth(Session& wp, double deg, const char* how) {
  char text[32];
  // Nine significant digits give the float back exactly.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(deg)));
  return wp.typeTagAzimuth(text, how);
}

}  // namespace

bool Session::fitTagAzimuth() {
  static const char kRefused[] = "TAG AZIMUTH FIT REFUSED : %s; the azimuth stays %.1f deg\n";
  if (!mayFindAzimuth(*this, "Fit Azimuth", kRefused)) return false;
  const Fixes* fixes = georef.fixes();
  if (fixes == nullptr || fixes->fixCount < 2) {
    std::fprintf(stderr, kRefused, "fewer than two fixes are loaded", calibration.shownAzimuth());
    return false;
  }
  const Track& t = *data.track;
  DeadReckoningInputs in;
  in.sensors = &data.sensors;
  in.samples = data.nSamples < t.sampleCount ? data.nSamples : t.sampleCount;
  in.secPerSample = t.sampleInterval;
  in.declinationDeg = t.record != nullptr ? t.record->declination : settings->record.declination;
  in.speed = t.speedModelActive && t.modelSpeed != nullptr ? t.modelSpeed : nullptr;
  in.constantSpeed = t.settings != nullptr ? t.settings->defaultSpeed : settings->track.defaultSpeed;
  // A rebuild with "Track Set" starts at the cursor: the legs before it keep
  // their track whatever the azimuth.
  const int first = settings->track.azimuthFromCursor ? playback.cursor : 0;
  const AzimuthFitResult r = fitAzimuthToFixes(in, calibration, *fixes, first);
  if (!r.fitted) {
    char why[200];
    std::snprintf(why, sizeof why,
                  "no usable leg between two fixes (%d shorter than %g s, %d moving less than %g m)",
                  r.legsShort, kFitMinLegSeconds, r.legsStill, kFitMinLegMetres);
    std::fprintf(stderr, kRefused, why, calibration.shownAzimuth());
    return false;
  }
  // Each line one literal, so that the guide's console table finds it.
  static const char kFitLine[] =
      "TAG AZIMUTH FIT %.2f deg : %d legs used, %d shorter than %g s and %d moving less than %g m left out; residual %.2f deg, %.2f m rms\n";
  static const char kScaleLine[] =
      "TAG AZIMUTH FIT speed scale %.3f (fixes over dead reckoning; not applied: Fit Fixes fits the speed model)\n";
  std::fprintf(stderr, kFitLine, r.azimuthDeg, r.legsUsed, r.legsShort, kFitMinLegSeconds, r.legsStill,
               kFitMinLegMetres, r.residualDeg, r.residualMetres);
  std::fprintf(stderr, kScaleLine, r.speedScale);
  return setFoundAzimuth(*this, r.azimuthDeg, "fitted to the fixes");
}

bool Session::diveTagAzimuth() {
  static const char kRefused[] = "TAG AZIMUTH FROM DIVES REFUSED : %s; the azimuth stays %.1f deg\n";
  if (!mayFindAzimuth(*this, "Azimuth from Dives", kRefused)) return false;
  const Track& t = *data.track;
  const int n = data.nSamples < t.sampleCount ? data.nSamples : t.sampleCount;
  const DiveAzimuthResult r = azimuthFromDives(t.z, data.sensors.accelUnit, n, t.sampleInterval,
                                               DiveRule(settings->dives), calibration);
  if (!r.estimated) {
    char why[200];
    std::snprintf(why, sizeof why,
                  "%d usable dive edges in %d dives (%d too shallow or too short), at least %d "
                  "needed",
                  r.edgesUsed, r.dives, r.edgesLeftOut, kDiveMinEdges);
    std::fprintf(stderr, kRefused, why, calibration.shownAzimuth());
    return false;
  }
  static const char kDiveLine[] =
      "TAG AZIMUTH FROM DIVES %.1f deg : %d dive edges used in %d dives (%d left out), spread %.1f deg\n";
  std::fprintf(stderr, kDiveLine, r.azimuthDeg, r.edgesUsed, r.dives, r.edgesLeftOut, r.spreadDeg);
  return setFoundAzimuth(*this, r.azimuthDeg, "from the dives");
}

bool Session::runConfiguredAzimuthMethod() {
  // Only right after the first calibration (settleAzimuth counts them).
  if (calibration.calibrations() != 1) return true;
  switch (calibration.configAzimuthSource()) {
    case TagCalibration::Source::FitToFixes:
      return fitTagAzimuth();
    case TagCalibration::Source::Dives:
      return diveTagAzimuth();
    case TagCalibration::Source::Value:
      break;
  }
  return true;
}
