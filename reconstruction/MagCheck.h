// The magnetometer of a raw record checked and, on request, calibrated: pure
// functions on the decimated channels a raw reader returned (RawRecord.h),
// before the reconstruction uses them.
//
// The check. A calibrated magnetometer on a moving animal reads one field:
// |M| stays within a few per cent of its median (local disturbance, noise),
// and the angle between A and M (90 degrees minus the field's inclination,
// whatever the animal's attitude) stays within a few degrees of its median
// except while the animal accelerates. An uncalibrated magnetometer (a
// hard-iron offset added to the field, soft-iron gains that differ per axis)
// makes |M| and that angle change with the tag's attitude; so do
// magnetometer axes that are not the accelerometer's (the angle only). The
// check takes robust spreads over the record, the 5th to the 95th
// percentile, so that short disturbances and a few bad samples do not count:
//   field spread = (p95 - p5) of |M| / median |M|, fraction;
//   angle spread = (p95 - p5) of the A-M angle, degrees;
// both over the steady samples: |A| within kSteadyAccel of 1 g (no strong
// acceleration) and a field that turns less than kSteadyTurnDeg across the
// sample (a decimated record averages each window, and a field turning
// within it comes out shorter whatever the magnetometer).
// Thresholds: kFieldSpreadLimit (0.12) and kAngleSpreadLimit (20 degrees).
// Simulated clean records, fluking and turning, give below 0.001 and 1 ... 2.4
// degrees; the real calibrated archives give 0.034 and 4.1 degrees (beaked
// whale, DTAG) and 0.096 and 15.8 degrees (killer whale in a pool, CATS: a
// disturbed field and strong turns); a hard-iron offset of a fifth of the
// field gives 0.17 ... 0.19 and 16 ... 18 degrees.
//
// The fit. The usual linear least-squares sphere: |m - c|^2 = r^2 is linear
// in c and r^2 - |c|^2, so the hard-iron offset c comes from a small normal
// system. How much of the sphere the field covers decides what can be fitted:
// the covariance of the field samples (about their mean, so the same whatever
// the offset) has three principal axes, and each one's share of the whole
// variance is 1/3 for a field turned evenly in every direction, near 0 along
// an axis the tag never turns away from (a level animal that only changes
// heading: its field runs round a circle about the vertical).
//   smallest share >= kEllipsoidCover: an axis-aligned ellipsoid
//     a x^2 + b y^2 + c z^2 + d x + e y + f z = 1 gives a soft-iron scale
//     per axis as well (the sphere stands when its scales are not within
//     0.5 ... 2);
//   smallest share >= kSphereCover: the sphere (offset only);
//   only the middle share >= kSphereCover: the circle. The offset along the
//     least-turned axis cannot be told from the field and is held at 0 (as
//     read); across it the offset is fitted. For a level animal that axis is
//     the vertical, along which an offset does not turn the heading;
//   less: nothing is fitted.
// Corrected field: m' = scale * (m - offset), per axis; the scales keep the
// field's size (their geometric mean is 1).
//
// Units: accelerometer in g; magnetometer in the record's units (uT, gauss
// or counts: the offset is given in them); angles in degrees. Axes: the
// record's tag coordinates.
#pragma once

// The two-sided limits of the check.
constexpr double kFieldSpreadLimit = 0.12;  // (p95 - p5) / median of |M|
constexpr double kAngleSpreadLimit = 20.0;  // degrees, (p95 - p5) of the A-M angle
constexpr double kSteadyAccel = 0.1;        // g: | |A| - 1 | below this counts
// A sample counts only when the field turns less than this (degrees) from
// the sample before it to the one after: a decimated sample averages its
// window, and a field turning within the window comes out shorter.
constexpr double kSteadyTurnDeg = 20.0;
// Fewer steady samples than this give no verdict.
constexpr int kCheckMinSamples = 20;
// Shares of the field's variance along a principal axis (1/3 each for a
// field turned evenly over the sphere) for a fitted offset along it, and
// (the smallest) for the per-axis scales.
constexpr double kSphereCover = 0.02;
constexpr double kEllipsoidCover = 0.05;

struct MagCheck {
  int samples = 0;             // samples with a finite, non-zero A and M
  int steadySamples = 0;       // of those, steady (the spreads are theirs)
  double medianField = 0.0;    // median |M|, record's units
  double fieldSpread = 0.0;    // (p95 - p5) / median of |M|, fraction
  double medianAngle = 0.0;    // median A-M angle, degrees
  double angleSpread = 0.0;    // (p95 - p5) of that angle, degrees
  bool fieldTooWide = false;   // fieldSpread beyond kFieldSpreadLimit
  bool angleTooWide = false;   // angleSpread beyond kAngleSpreadLimit
  bool suspect() const { return fieldTooWide || angleTooWide; }
};

// The check over samples 0 ... n - 1 of the channels (each of n values).
MagCheck checkMagnetometer(const float* ax, const float* ay, const float* az, const float* mx,
                           const float* my, const float* mz, int n);

enum class MagFitKind { None, Circle, Sphere, Ellipsoid };

struct MagFit {
  MagFitKind kind = MagFitKind::None;  // None: the data did not allow a fit
  double offset[3] = {0.0, 0.0, 0.0};  // hard-iron offset, record's units, tag x y z
  double scale[3] = {1.0, 1.0, 1.0};   // soft-iron scale per axis (1 for a sphere)
  double share[3] = {0.0, 0.0, 0.0};   // the field variance's shares along its axes, largest first
  double cover = 0.0;                  // the smallest share
  double spreadBefore = 0.0;           // (p95 - p5) / median of |M| before, fraction
  double spreadAfter = 0.0;            // the same after the correction
};

// Fits the hard-iron offset (and the scales, when the directions allow)
// to the n field samples; samples that are not finite are left out.
MagFit fitMagnetometer(const float* mx, const float* my, const float* mz, int n);

// Applies a fit in place: m = scale * (m - offset) per axis. Nothing for a
// fit of kind None.
void applyMagFit(const MagFit& fit, float* mx, float* my, float* mz, int n);
