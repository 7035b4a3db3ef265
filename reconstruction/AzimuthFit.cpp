#include "AzimuthFit.h"

#include <cmath>
#include <vector>

#include "Fixes.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "constants.h"

namespace {

// Turns of the fit are stopped below this (degrees), and after so many.
constexpr double kFitConvergedDeg = 1e-5;
constexpr int kFitMaxIterations = 30;

// One leg between consecutive fixes.
struct Leg {
  int from = 0, to = 0;     // track samples of the two fixes
  double fix[2] = {};       // the fixes' displacement, m east and north
  double weight = 0.0;      // 1 / duration, 1/s
};

double dot3(const float a[3], const double b[3]) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
         static_cast<double>(a[2]) * b[2];
}

}  // namespace

void deadReckonedLeg(const DeadReckoningInputs& in, const TagCalibration& calibration,
                     double azimuthDeg, int from, int to, double out[2]) {
  out[0] = out[1] = 0.0;
  if (in.sensors == nullptr || !in.sensors->hasAxisReferences()) return;
  if (from < 0) from = 0;
  if (to > in.samples) to = in.samples;
  // The forward row of the frame at this azimuth (tag coordinates), as the
  // rebuild makes it.
  TagCalibration turned = calibration;
  turned.setTagAzimuth(static_cast<float>(azimuthDeg));
  float rows[3][3];
  turned.frameRows(rows);
  const double f[3] = {rows[0][0], rows[0][1], rows[0][2]};
  const double d = in.declinationDeg * kRadPerDeg;
  const double cd = std::cos(d), sd = std::sin(d);
  const SensorRecord& s = *in.sensors;
  double east = 0.0, north = 0.0;  // m
  for (int i = from; i < to; ++i) {
    // The forward axis in the sample's (magnetic east, north, up) frame, unit.
    const double fe = dot3(s.eastRef[i], f);
    const double fn = dot3(s.northRef[i], f);
    const double fu = dot3(s.accelUnit[i], f);
    const double len = std::sqrt(fe * fe + fn * fn + fu * fu);
    if (!(len > 0.0)) continue;
    const double speed = in.speed != nullptr ? in.speed[i] : in.constantSpeed;
    const double step = in.secPerSample * speed / len;  // m per unit of the axis
    // Turned from magnetic to true north.
    east += step * (fe * cd + fn * sd);
    north += step * (fn * cd - fe * sd);
  }
  out[0] = east;
  out[1] = north;
}

AzimuthFitResult fitAzimuthToFixes(const DeadReckoningInputs& in,
                                   const TagCalibration& calibration, const Fixes& fixes,
                                   int firstSample) {
  AzimuthFitResult r;
  if (in.sensors == nullptr || !in.sensors->hasAxisReferences() || !(in.secPerSample > 0.0))
    return r;
  const double start = calibration.tagAzimuth();

  // The legs between consecutive fixes inside the rebuilt part of the track.
  std::vector<Leg> legs;
  for (int k = 0; k + 1 < fixes.fixCount; ++k) {
    const int a = fixes.fixSample[k], b = fixes.fixSample[k + 1];
    if (a < firstSample || a < 0 || b >= in.samples || b <= a) {
      if (a >= firstSample && a >= 0 && b == a && b < in.samples) ++r.legsShort;
      continue;
    }
    Leg leg;
    leg.from = a;
    leg.to = b;
    leg.fix[0] = fixes.fixEast[k + 1] - fixes.fixEast[k];
    leg.fix[1] = fixes.fixNorth[k + 1] - fixes.fixNorth[k];
    const double seconds = (b - a) * in.secPerSample;
    if (seconds < kFitMinLegSeconds) {
      ++r.legsShort;
      continue;
    }
    double dr[2];
    deadReckonedLeg(in, calibration, start, a, b, dr);
    // (A leg that is not a number, from a speed or a reference that is not
    // one, has no movement either.)
    if (!(std::hypot(leg.fix[0], leg.fix[1]) >= kFitMinLegMetres) ||
        !(std::hypot(dr[0], dr[1]) >= kFitMinDeadReckonedMetres)) {
      ++r.legsStill;
      continue;
    }
    leg.weight = 1.0 / seconds;
    legs.push_back(leg);
  }
  r.legsUsed = static_cast<int>(legs.size());
  if (legs.empty()) return r;

  // Turn, rebuild the legs, turn again.
  std::vector<double> dr(2 * legs.size());
  double azimuth = start;
  auto rebuild = [&](double az) {
    for (size_t j = 0; j < legs.size(); ++j)
      deadReckonedLeg(in, calibration, az, legs[j].from, legs[j].to, &dr[2 * j]);
  };
  rebuild(azimuth);
  for (int it = 0; it < kFitMaxIterations; ++it) {
    double cross = 0.0, along = 0.0;
    for (size_t j = 0; j < legs.size(); ++j) {
      const double* D = &dr[2 * j];
      const double* F = legs[j].fix;
      cross += legs[j].weight * (D[0] * F[1] - D[1] * F[0]);
      along += legs[j].weight * (D[0] * F[0] + D[1] * F[1]);
    }
    // The counter-clockwise turn (east towards north) that takes the legs
    // onto the fixes; the azimuth turns the track clockwise.
    const double turn = std::atan2(cross, along) * kDegPerRad;
    azimuth = reducedDegrees(azimuth - turn);
    rebuild(azimuth);
    r.iterations = it + 1;
    if (std::fabs(turn) < kFitConvergedDeg) break;
  }

  // The figures of quality at the azimuth the track will get (a float, as
  // the calibration holds it).
  azimuth = static_cast<float>(azimuth);
  rebuild(azimuth);
  double sw = 0.0, sAngle = 0.0, sDist = 0.0, sDF = 0.0, sDD = 0.0;
  for (size_t j = 0; j < legs.size(); ++j) {
    const double* D = &dr[2 * j];
    const double* F = legs[j].fix;
    const double w = legs[j].weight;
    const double angle = std::atan2(D[0] * F[1] - D[1] * F[0], D[0] * F[0] + D[1] * F[1]);
    const double ex = F[0] - D[0], ey = F[1] - D[1];
    sw += w;
    sAngle += w * angle * angle;
    sDist += w * (ex * ex + ey * ey);
    sDF += w * (D[0] * F[0] + D[1] * F[1]);
    sDD += w * (D[0] * D[0] + D[1] * D[1]);
  }
  if (!std::isfinite(azimuth) || !(sw > 0.0)) return r;
  r.fitted = true;
  r.azimuthDeg = azimuth;
  r.residualDeg = std::sqrt(sAngle / sw) * kDegPerRad;
  r.residualMetres = std::sqrt(sDist / sw);
  r.speedScale = sDD > 0.0 ? sDF / sDD : 0.0;
  return r;
}
