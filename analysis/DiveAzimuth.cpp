#include "DiveAzimuth.h"

#include <cmath>
#include <vector>

#include "DiveRule.h"
#include "TagCalibration.h"
#include "constants.h"

namespace {

// Unit vector of v (tag coordinates); false when it has no length.
bool unit(const float v[3], double out[3]) {
  const double len = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                               static_cast<double>(v[2]) * v[2]);
  if (!(len > 0.0)) return false;
  for (int c = 0; c < 3; ++c) out[c] = v[c] / len;
  return true;
}

double dot(const float a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The level frame of the calibration: k, h horizontal, up; tag coordinates.
struct LevelFrame {
  double k[3], h[3], up[3];
};

// The summed signed lean of samples from ... to - 1 of one edge (sign -1 on
// a descent, +1 on an ascent), along k and h; the count of steep samples.
int edgeLean(const float* z, const float (*accelUnit)[3], int n, int from, int to, double sign,
             const LevelFrame& f, double lean[2]) {
  const double minTilt = kDiveSteepTiltDeg * kRadPerDeg;
  int steep = 0;
  lean[0] = lean[1] = 0.0;
  for (int i = from < 1 ? 1 : from; i < to && i + 1 < n; ++i) {
    // The depth goes the edge's way here: z falls on a descent (sign -1).
    const float dz = z[i + 1] - z[i - 1];
    if (!(dz * sign > 0.0)) continue;
    const double uk = dot(accelUnit[i], f.k), uh = dot(accelUnit[i], f.h);
    const double uu = dot(accelUnit[i], f.up);
    if (!(std::atan2(std::hypot(uk, uh), uu) >= minTilt)) continue;
    lean[0] += sign * uk;
    lean[1] += sign * uh;
    ++steep;
  }
  return steep;
}

}  // namespace

DiveAzimuthResult azimuthFromDives(const float* z, const float (*accelUnit)[3], int n,
                                   float secPerSample, const DiveRule& rule,
                                   const TagCalibration& calibration) {
  DiveAzimuthResult r;
  if (z == nullptr || accelUnit == nullptr || n < 3 || !calibration.calibrated() ||
      !(secPerSample > 0.0f))
    return r;
  LevelFrame f;
  const float down[3] = {calibration.gravityDir()[0], calibration.gravityDir()[1],
                         calibration.gravityDir()[2]};
  if (!unit(calibration.horizK(), f.k) || !unit(calibration.horizH(), f.h) || !unit(down, f.up))
    return r;
  for (double& c : f.up) c = -c;
  const int minSteep = static_cast<int>(std::ceil(kDiveMinEdgeSeconds / secPerSample));

  // Each usable edge's direction (radians from k towards h).
  std::vector<double> edges;
  double sumK = 0.0, sumH = 0.0;  // unit edge directions summed
  auto takeEdge = [&](int from, int to, double sign) {
    double lean[2];
    const int steep = edgeLean(z, accelUnit, n, from, to, sign, f, lean);
    if (steep < minSteep || !(std::hypot(lean[0], lean[1]) > 0.0)) {
      ++r.edgesLeftOut;
      return;
    }
    const double a = std::atan2(lean[1], lean[0]);
    edges.push_back(a);
    sumK += std::cos(a);
    sumH += std::sin(a);
  };
  // The dives as the dive list finds them (diveClasses).
  for (DiveRun run = rule.next(z, 2, n); run.found(); run = rule.next(z, run.last + 2, n)) {
    const int start = run.first - 1;
    const int end = run.underWay ? n - 1 : run.last + 1;
    if (!rule.longEnough(start, end, secPerSample)) continue;
    int deepest = run.first;
    for (int i = run.first + 1; i <= run.last; ++i)
      if (z[i] < z[deepest]) deepest = i;
    const DivePhases p = rule.phases(z, nullptr, start, end, deepest, secPerSample);
    ++r.dives;
    takeEdge(start, p.bottomStart, -1.0);
    if (!run.underWay) takeEdge(p.bottomEnd + 1, end + 1, +1.0);
  }
  r.edgesUsed = static_cast<int>(edges.size());
  if (r.edgesUsed < kDiveMinEdges || !(std::hypot(sumK, sumH) > 0.0)) return r;
  const double mean = std::atan2(sumH, sumK);
  double s2 = 0.0;
  for (double a : edges) {
    const double d = std::remainder(a - mean, 2.0 * kPi);
    s2 += d * d;
  }
  r.estimated = true;
  r.azimuthDeg = reducedDegrees(mean * kDegPerRad);
  r.spreadDeg = std::sqrt(s2 / r.edgesUsed) * kDegPerRad;
  return r;
}
