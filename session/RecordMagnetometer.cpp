/*
 * Prepares a raw record's magnetometer before the reconstruction uses it. A record lacking an
 * accelerometer or a magnetometer gets one line and is left untouched. Otherwise the code may fit
 * a correction and apply it in place on magX/magY/magZ. It then checks the field length and the
 * A-M angle and prints at most one warning. The fit comes before the check, so the check sees the
 * corrected channels.
 */
#include "RecordMagnetometer.h"

#include <cstdio>
#include <string>

#include "MagCheck.h"
#include "NumberText.h"
#include "RawRecord.h"

namespace {

// Any kind other than Ellipsoid or Sphere gets the circle text. It is printed only for an applied
// fit, never for MagFitKind::None.
const char* kindName(MagFitKind kind) {
  switch (kind) {
    case MagFitKind::Ellipsoid:
      return "ellipsoid (offset and scales)";
    case MagFitKind::Sphere:
      return "sphere (offset)";
    default:
      return "circle (offset across the axis the tag turned about; none along it)";
  }
}

}  // namespace

// Each line is one literal, so that the guide's console table finds it in the sources.
// clang-format off
void prepareMagnetometer(RawRecord& rec, int magCalibration, const char* name) {
  const std::string shown = shownText(name);
  if (!rec.hasAccelerometer || rec.accX == nullptr) {
    std::fprintf(stderr, "NO MAGNETOMETER : %s holds depth alone (no accelerometer, no magnetometer): no heading, so no 3-D track and no georeferencing; depth profile and dives only\n", shown.c_str());
    return;
  }
  if (!rec.hasMagnetometer || rec.magX == nullptr) {
    std::fprintf(stderr, "NO MAGNETOMETER : %s holds depth and acceleration but no magnetometer: no heading, so no 3-D track and no georeferencing; depth profile and dives only\n", shown.c_str());
    return;
  }
  // SPHERE always fits and AUTO fits only when the record's statement equals 0; any other setting,
  // such as NONE, never fits.
  const bool marked = rec.statements.magnetometerCalibrated == 0;
  const bool fit = magCalibration == MAG_CALIBRATION_SPHERE ||
                   (magCalibration == MAG_CALIBRATION_AUTO && marked);
  if (fit) {
    // The reason line is printed only when the record's mark, not the configuration, chose the
    // fit.
    if (magCalibration == MAG_CALIBRATION_AUTO)
      std::fprintf(stderr, "MAG CALIBRATION : %s marks its magnetometer as not calibrated; it is fitted (mag_calibration none keeps it as it is)\n", shown.c_str());
    const MagFit f = fitMagnetometer(rec.magX, rec.magY, rec.magZ, rec.count);
    // When the fit is refused, the channels keep their values, and the line gives the three
    // variance shares against the kSphereCover threshold.
    if (f.kind == MagFitKind::None) {
      std::fprintf(stderr, "MAG CALIBRATION NOT DONE : the field turns too little (its variance along its axes %.3f %.3f %.3f of the whole, two at least %.3f); the magnetometer is used as it is\n", f.share[0], f.share[1], f.share[2], kSphereCover);
    } else {
      applyMagFit(f, rec.magX, rec.magY, rec.magZ, rec.count);
      std::fprintf(stderr, "MAG CALIBRATION : %s fit, offset %.4g %.4g %.4g, scales %.4f %.4f %.4f; field length spread %.1f percent before, %.1f percent after\n", kindName(f.kind), f.offset[0], f.offset[1], f.offset[2], f.scale[0], f.scale[1], f.scale[2], 100.0 * f.spreadBefore, 100.0 * f.spreadAfter);
    }
  }
  // The check runs whether or not a fit was applied.
  const MagCheck c = checkMagnetometer(rec.accX, rec.accY, rec.accZ, rec.magX, rec.magY, rec.magZ, rec.count);
  // A too-wide field length takes precedence over a too-wide angle, so at most one check warning
  // is printed.
  if (c.fieldTooWide)
    std::fprintf(stderr, "MAGNETOMETER CHECK : the field's length spreads %.0f percent of its median %.4g and the A-M angle %.1f deg about %.1f deg (5th to 95th percentile); likely an uncalibrated magnetometer (hard- or soft-iron offset): headings cannot be trusted, as an offset turns the field's direction with the tag's attitude; mag_calibration sphere fits it\n", 100.0 * c.fieldSpread, c.medianField, c.angleSpread, c.medianAngle);
  else if (c.angleTooWide)
    std::fprintf(stderr, "MAGNETOMETER CHECK : the A-M angle spreads %.1f deg about %.1f deg, the field's length %.0f percent of its median %.4g (5th to 95th percentile); likely magnetometer axes that differ from the accelerometer's: headings cannot be trusted, as the field is read in axes the tag frame does not have\n", c.angleSpread, c.medianAngle, 100.0 * c.fieldSpread, c.medianField);
}

// Prints a fixed line naming the operation that asked for headings; it reads no record.
void reportNoMagnetometer(const char* what) {
  std::fprintf(stderr, "NO MAGNETOMETER : %s needs headings, which a record without a magnetometer does not give; depth profile and dives only\n", what);
}
// clang-format on
