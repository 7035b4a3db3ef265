#include "LevelStretch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "constants.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

bool usableVector(const float v[3]) {
  const double n2 = static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                    static_cast<double>(v[2]) * v[2];
  return std::isfinite(n2) && n2 > 0.0;
}

// Pitch and roll (degrees) of the record's axes from the downward direction g
// (any length > 0), as the calibration reads a stretch's mean attitude.
void tiltOf(const double g[3], double* pitch, double* roll) {
  const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
  double gx = g[0] / len;
  gx = gx > 1.0 ? 1.0 : (gx < -1.0 ? -1.0 : gx);
  *pitch = std::asin(gx) * kDegPerRad;
  *roll = std::atan2(g[1], -g[2]) * kDegPerRad;
}

// Angular deviation (degrees) of unit directions whose mean has length r.
double spreadDeg(double r) {
  const double d = 2.0 * (1.0 - std::min(1.0, r));
  return std::sqrt(d > 0.0 ? d : 0.0) * kDegPerRad;
}

}  // namespace

void recordAttitude(const float a[3], const float* m, float* pitch, float* roll, float* heading) {
  *pitch = *roll = *heading = kNaN;
  if (!usableVector(a)) return;
  // g: the downward direction in the record's axes (the accelerometer reads
  // +1 g up at rest).
  const double g[3] = {-static_cast<double>(a[0]), -static_cast<double>(a[1]),
                       -static_cast<double>(a[2])};
  double p = 0.0, r = 0.0;
  tiltOf(g, &p, &r);
  *pitch = static_cast<float>(p);
  *roll = static_cast<float>(r);
  if (m == nullptr || !usableVector(m)) return;
  // As the calibration's horizontal axes: h = g x (-m) points magnetic east,
  // k = g x h magnetic north (the channels' left-handed triad); the heading of
  // x is atan2(x . h, x . k).
  const double md[3] = {-static_cast<double>(m[0]), -static_cast<double>(m[1]),
                        -static_cast<double>(m[2])};
  double h[3], k[3];
  cross(g, md, h);
  cross(g, h, k);
  if (h[0] == 0.0 && k[0] == 0.0) return;  // x vertical or the field along gravity
  *heading = static_cast<float>(std::atan2(h[0], k[0]) * kDegPerRad);
}

int levelStretchLength(double sampleRate, const LevelStretchOptions& options) {
  const double n = std::ceil(options.minSeconds * (sampleRate > 0.0 ? sampleRate : 0.0) - 1e-9);
  const int want = n < 1e9 ? static_cast<int>(n) : 1000000000;
  return std::max(want, std::max(options.minSamples, 1));
}

std::vector<LevelStretch> suggestLevelStretches(const LevelStretchInput& in,
                                                const LevelStretchOptions& options) {
  std::vector<LevelStretch> out;
  if (in.accelUnit == nullptr || in.count <= 0 || !(in.sampleRate > 0.0)) return out;
  const int n = in.count;
  const int len = levelStretchLength(in.sampleRate, options);
  const int first = std::max(0, in.firstSet);
  const int last = std::min(n, in.lastRec);
  if (last - first < len) return out;

  // Prefix sums over samples 0 ... i - 1 (index i): accelerometer vector,
  // heading direction, depth, depth times sample index, unusable samples.
  const size_t size = static_cast<size_t>(n) + 1;
  std::vector<double> ax(size), ay(size), az(size), hc(size), hs(size), d(size), di(size);
  std::vector<int> bad(size);
  // A magnetometer series most of whose samples hold no vector (a record
  // whose file had none, filled with zeros) gives no heading term.
  int withField = 0;
  if (in.magUnit != nullptr)
    for (int i = 0; i < n; ++i) withField += usableVector(in.magUnit[i]) ? 1 : 0;
  const bool withHeading = in.magUnit != nullptr && withField * 2 > n;
  const bool withDepth = in.depth != nullptr;
  for (int i = 0; i < n; ++i) {
    float p = 0.0f, r = 0.0f, h = 0.0f;
    const float* a = in.accelUnit[i];
    recordAttitude(a, withHeading ? in.magUnit[i] : nullptr, &p, &r, &h);
    const double depth = withDepth ? static_cast<double>(in.depth[i]) : 0.0;
    const bool usable = std::isfinite(p) && (!withHeading || std::isfinite(h)) &&
                        std::isfinite(depth);
    const size_t j = static_cast<size_t>(i);
    ax[j + 1] = ax[j] + (usable ? a[0] : 0.0);
    ay[j + 1] = ay[j] + (usable ? a[1] : 0.0);
    az[j + 1] = az[j] + (usable ? a[2] : 0.0);
    const double hr = usable && withHeading ? h * kRadPerDeg : 0.0;
    hc[j + 1] = hc[j] + (usable && withHeading ? std::cos(hr) : 0.0);
    hs[j + 1] = hs[j] + (usable && withHeading ? std::sin(hr) : 0.0);
    d[j + 1] = d[j] + (usable ? depth : 0.0);
    di[j + 1] = di[j] + (usable ? depth * i : 0.0);
    bad[j + 1] = bad[j] + (usable ? 0 : 1);
  }

  // The usual accelerometer direction near the surface (tag-frame records).
  double usual[3] = {0.0, 0.0, 0.0};
  if (!in.animalFrame) {
    int shallow = 0;
    for (int pass = 0; pass < 2 && shallow * 10 < n; ++pass) {
      usual[0] = usual[1] = usual[2] = 0.0;
      shallow = 0;
      for (int i = 0; i < n; ++i) {
        const float* a = in.accelUnit[i];
        if (!usableVector(a)) continue;
        if (pass == 0 && withDepth && !(in.depth[i] < options.usualDepth)) continue;
        for (int c = 0; c < 3; ++c) usual[c] += a[c];
        ++shallow;
      }
      if (!withDepth) break;
    }
  }
  const double usualLen =
      std::sqrt(usual[0] * usual[0] + usual[1] * usual[1] + usual[2] * usual[2]);

  const int step = std::max(1, static_cast<int>(len * options.stepFraction));
  std::vector<LevelStretch> all;
  for (int s = first; s + len <= last; s += step) {
    const size_t a = static_cast<size_t>(s), b = static_cast<size_t>(s + len);
    if (bad[b] != bad[a]) continue;
    const double k = len;
    LevelStretch c;
    c.set = s;
    c.rec = s + len;
    const double mean[3] = {(ax[b] - ax[a]) / k, (ay[b] - ay[a]) / k, (az[b] - az[a]) / k};
    const double rA = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
    if (!(rA > 0.0)) continue;
    c.accelSpread = spreadDeg(rA);
    if (withHeading) {
      const double mc = (hc[b] - hc[a]) / k, ms = (hs[b] - hs[a]) / k;
      c.headingSpread = spreadDeg(std::sqrt(mc * mc + ms * ms));
    }
    c.meanDepth = (d[b] - d[a]) / k;
    if (withDepth && len > 1) {
      // Least-squares slope of depth on the sample index, m per sample.
      const double iMean = s + (k - 1.0) / 2.0;
      const double sxy = (di[b] - di[a]) - iMean * (d[b] - d[a]);
      const double sxx = k * (k * k - 1.0) / 12.0;
      const double vz = sxy / sxx * in.sampleRate;  // m/s, positive descending
      c.depthRate = std::atan(std::fabs(vz) / options.nominalSpeed) * kDegPerRad;
    }
    const double g[3] = {-mean[0], -mean[1], -mean[2]};
    tiltOf(g, &c.meanPitch, &c.meanRoll);
    c.score = c.accelSpread + c.headingSpread + options.depthWeight * std::max(0.0, c.meanDepth) +
              c.depthRate;
    if (in.animalFrame) {
      c.score += std::fabs(c.meanPitch) + std::fabs(c.meanRoll);
    } else if (usualLen > 0.0) {
      double dot = (mean[0] * usual[0] + mean[1] * usual[1] + mean[2] * usual[2]) / (rA * usualLen);
      dot = dot > 1.0 ? 1.0 : (dot < -1.0 ? -1.0 : dot);
      c.offUsual = std::acos(dot) * kDegPerRad;
      c.score += c.offUsual;
    }
    all.push_back(c);
  }
  // Best first; among equal scores the earlier stretch.
  std::stable_sort(all.begin(), all.end(),
                   [](const LevelStretch& x, const LevelStretch& y) { return x.score < y.score; });
  for (const LevelStretch& c : all) {
    if (static_cast<int>(out.size()) >= options.best) break;
    bool overlaps = false;
    for (const LevelStretch& o : out)
      if (c.set < o.rec && o.set < c.rec) overlaps = true;
    if (!overlaps) out.push_back(c);
  }
  return out;
}
