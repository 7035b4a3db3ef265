#include "MagCheck.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "constants.h"

namespace {

// The q-quantile (0 ... 1) of v by its rank (v is reordered); 0 when empty.
double quantile(std::vector<double>& v, double q) {
  if (v.empty()) return 0.0;
  const size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// (p95 - p5) / median of the values (reordered); 0 for a median of 0.
double relativeSpread(std::vector<double>& v, double* median = nullptr) {
  const double mid = quantile(v, 0.5);
  if (median != nullptr) *median = mid;
  const double spread = quantile(v, 0.95) - quantile(v, 0.05);
  return mid > 0.0 ? spread / mid : 0.0;
}

bool finiteTriple(float x, float y, float z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Solves the k x k system a x = b (a row-major, both overwritten) by
// elimination with partial pivoting; false when it is singular.
bool solve(int k, double* a, double* b, double* x) {
  for (int col = 0; col < k; ++col) {
    int pivot = col;
    for (int r = col + 1; r < k; ++r)
      if (std::fabs(a[r * k + col]) > std::fabs(a[pivot * k + col])) pivot = r;
    if (!(std::fabs(a[pivot * k + col]) > 1e-12)) return false;
    if (pivot != col) {
      for (int c = 0; c < k; ++c) std::swap(a[col * k + c], a[pivot * k + c]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < k; ++r) {
      const double f = a[r * k + col] / a[col * k + col];
      for (int c = col; c < k; ++c) a[r * k + c] -= f * a[col * k + c];
      b[r] -= f * b[col];
    }
  }
  for (int r = k - 1; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < k; ++c) s -= a[r * k + c] * x[c];
    x[r] = s / a[r * k + r];
  }
  return true;
}

// Least squares of rows (k values each) against targets: the normal system.
struct LeastSquares {
  explicit LeastSquares(int k) : k_(k), ata_(static_cast<size_t>(k * k), 0.0), atb_(k, 0.0) {}
  void add(const double* row, double target) {
    for (int i = 0; i < k_; ++i) {
      atb_[i] += row[i] * target;
      for (int j = 0; j < k_; ++j) ata_[static_cast<size_t>(i * k_ + j)] += row[i] * row[j];
    }
  }
  bool solution(double* x) { return solve(k_, ata_.data(), atb_.data(), x); }

 private:
  int k_;
  std::vector<double> ata_, atb_;
};

// Eigenvalues (descending) and eigenvectors (columns of v) of a symmetric
// 3 x 3 matrix, by Jacobi rotations.
void eigenSymmetric(const double m[3][3], double value[3], double v[3][3]) {
  double a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      a[i][j] = m[i][j];
      v[i][j] = i == j ? 1.0 : 0.0;
    }
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (!(off > 1e-30)) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - sn * akq;
          a[k][q] = sn * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - sn * aqk;
          a[q][k] = sn * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - sn * vkq;
          v[k][q] = sn * vkp + c * vkq;
        }
      }
  }
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&a](int x, int y) { return a[x][x] > a[y][y]; });
  double vs[3][3];
  for (int k = 0; k < 3; ++k) {
    value[k] = a[order[k]][order[k]];
    for (int i = 0; i < 3; ++i) vs[i][k] = v[i][order[k]];
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) v[i][k] = vs[i][k];
}

// The usable field samples, relative to their mean and divided by their
// median length (for a well-conditioned fit): p = (m - mean) / unit.
struct FieldPoints {
  std::vector<double> p;  // x y z x y z ...
  double mean[3] = {0.0, 0.0, 0.0};
  double unit = 1.0;
  size_t count() const { return p.size() / 3; }
};

FieldPoints fieldPoints(const float* mx, const float* my, const float* mz, int n) {
  FieldPoints f;
  std::vector<double> lengths;
  for (int i = 0; i < n; ++i) {
    if (!finiteTriple(mx[i], my[i], mz[i])) continue;
    f.p.insert(f.p.end(), {mx[i], my[i], mz[i]});
    lengths.push_back(std::sqrt(double(mx[i]) * mx[i] + double(my[i]) * my[i] + double(mz[i]) * mz[i]));
  }
  const size_t count = f.count();
  if (count == 0) return f;
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) f.mean[c] += f.p[i * 3 + c] / static_cast<double>(count);
  const double med = quantile(lengths, 0.5);
  f.unit = med > 0.0 ? med : 1.0;
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) f.p[i * 3 + c] = (f.p[i * 3 + c] - f.mean[c]) / f.unit;
  return f;
}

// Sphere centre of the points (their units) with its components along the
// axes `axis` (unit columns) free where free[k], and held at held[k] where not:
// |p - c|^2 = r^2 is p.p - 2 c.p + |c|^2 = r^2, linear in the free parts of c
// and in r^2 - |c|^2. False when singular.
bool sphereCentre(const FieldPoints& f, const double axis[3][3], const bool free[3],
                  const double held[3], double centre[3]) {
  int k = 0, index[3] = {-1, -1, -1};
  for (int a = 0; a < 3; ++a)
    if (free[a]) index[a] = k++;
  LeastSquares ls(k + 1);
  for (size_t i = 0; i < f.count(); ++i) {
    const double* p = &f.p[i * 3];
    double q[3];
    for (int a = 0; a < 3; ++a) q[a] = axis[0][a] * p[0] + axis[1][a] * p[1] + axis[2][a] * p[2];
    double row[4], target = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    for (int a = 0; a < 3; ++a) {
      if (free[a]) row[index[a]] = q[a];
      else target -= 2.0 * held[a] * q[a];
    }
    row[k] = 1.0;
    ls.add(row, target);
  }
  double x[4];
  if (!ls.solution(x)) return false;
  double along[3];
  for (int a = 0; a < 3; ++a) along[a] = free[a] ? x[index[a]] / 2.0 : held[a];
  for (int c = 0; c < 3; ++c)
    centre[c] = axis[c][0] * along[0] + axis[c][1] * along[1] + axis[c][2] * along[2];
  return true;
}

// Axis-aligned ellipsoid of the points (their units): its centre and the
// scales that make it a sphere (geometric mean 1); false when singular or
// not an ellipsoid.
bool ellipsoid(const FieldPoints& f, double centre[3], double scale[3]) {
  LeastSquares ls(6);
  for (size_t i = 0; i < f.count(); ++i) {
    const double* q = &f.p[i * 3];
    const double row[6] = {q[0] * q[0], q[1] * q[1], q[2] * q[2], q[0], q[1], q[2]};
    ls.add(row, 1.0);
  }
  double x[6];
  if (!ls.solution(x)) return false;
  if (!(x[0] > 0.0 && x[1] > 0.0 && x[2] > 0.0)) return false;
  double g = 1.0;
  for (int c = 0; c < 3; ++c) {
    centre[c] = -x[3 + c] / (2.0 * x[c]);
    g += x[c] * centre[c] * centre[c];
  }
  if (!(g > 0.0)) return false;
  double radius[3], product = 1.0;
  for (int c = 0; c < 3; ++c) {
    radius[c] = std::sqrt(g / x[c]);
    product *= radius[c];
  }
  const double mean = std::cbrt(product);
  for (int c = 0; c < 3; ++c) scale[c] = mean / radius[c];
  return true;
}

// (p95 - p5) / median of |scale * (m - offset)| over the finite samples.
double fieldSpreadOf(const float* mx, const float* my, const float* mz, int n,
                     const double offset[3], const double scale[3]) {
  std::vector<double> lengths;
  for (int i = 0; i < n; ++i) {
    if (!finiteTriple(mx[i], my[i], mz[i])) continue;
    const double v[3] = {scale[0] * (mx[i] - offset[0]), scale[1] * (my[i] - offset[1]),
                         scale[2] * (mz[i] - offset[2])};
    lengths.push_back(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  }
  return relativeSpread(lengths);
}

}  // namespace

MagCheck checkMagnetometer(const float* ax, const float* ay, const float* az, const float* mx,
                           const float* my, const float* mz, int n) {
  MagCheck check;
  // Unit field directions (zero where a sample is not usable), for the turn
  // of the field across each sample.
  std::vector<double> unit(static_cast<size_t>(n > 0 ? n : 0) * 3, 0.0);
  for (int i = 0; i < n; ++i) {
    if (!finiteTriple(mx[i], my[i], mz[i])) continue;
    const double len = std::sqrt(static_cast<double>(mx[i]) * mx[i] +
                                 static_cast<double>(my[i]) * my[i] +
                                 static_cast<double>(mz[i]) * mz[i]);
    if (!(len > 0.0)) continue;
    unit[static_cast<size_t>(i) * 3 + 0] = mx[i] / len;
    unit[static_cast<size_t>(i) * 3 + 1] = my[i] / len;
    unit[static_cast<size_t>(i) * 3 + 2] = mz[i] / len;
  }
  const double steadyCos = std::cos(kSteadyTurnDeg / kDegPerRad);
  std::vector<double> fields, angles;
  for (int i = 0; i < n; ++i) {
    if (!finiteTriple(ax[i], ay[i], az[i]) || !finiteTriple(mx[i], my[i], mz[i])) continue;
    const double a[3] = {ax[i], ay[i], az[i]}, m[3] = {mx[i], my[i], mz[i]};
    const double aLen = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double mLen = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (!(aLen > 0.0 && mLen > 0.0)) continue;
    ++check.samples;
    if (!(std::fabs(aLen - 1.0) < kSteadyAccel)) continue;
    // A decimated sample is the mean of the raw vectors of its window: where
    // the field turned within it (the animal turning or rolling), the mean
    // is shorter than the field and its direction lags. Such samples say
    // nothing about the magnetometer and are left out.
    const int before = i > 0 ? i - 1 : i, after = i + 1 < n ? i + 1 : i;
    const double* u = &unit[static_cast<size_t>(before) * 3];
    const double* v = &unit[static_cast<size_t>(after) * 3];
    if (before != after && !(u[0] * v[0] + u[1] * v[1] + u[2] * v[2] >= steadyCos)) continue;
    fields.push_back(mLen);
    // The angle between the specific force (up at rest) and the field:
    // 90 degrees minus the inclination, as the average magnetometer angle.
    double d = -(a[0] * m[0] + a[1] * m[1] + a[2] * m[2]) / (aLen * mLen);
    d = std::max(-1.0, std::min(1.0, d));
    angles.push_back(std::acos(d) * kDegPerRad);
  }
  check.steadySamples = static_cast<int>(fields.size());
  // Too few steady samples for percentiles: no verdict.
  if (check.steadySamples < kCheckMinSamples) return check;
  check.fieldSpread = relativeSpread(fields, &check.medianField);
  check.medianAngle = quantile(angles, 0.5);
  check.angleSpread = quantile(angles, 0.95) - quantile(angles, 0.05);
  check.fieldTooWide = check.fieldSpread > kFieldSpreadLimit;
  check.angleTooWide = check.angleSpread > kAngleSpreadLimit;
  return check;
}

MagFit fitMagnetometer(const float* mx, const float* my, const float* mz, int n) {
  MagFit fit;
  const double none[3] = {0.0, 0.0, 0.0}, ones[3] = {1.0, 1.0, 1.0};
  fit.spreadBefore = fieldSpreadOf(mx, my, mz, n, none, ones);
  fit.spreadAfter = fit.spreadBefore;
  const FieldPoints f = fieldPoints(mx, my, mz, n);
  // Ten samples at the least: four unknowns of the sphere, six of the ellipsoid.
  if (f.count() < 10) return fit;
  // The field's covariance (points about their mean: the same whatever the
  // offset) along its principal axes, each as a share of the whole.
  double cov[3][3] = {};
  for (size_t i = 0; i < f.count(); ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) cov[r][c] += f.p[i * 3 + r] * f.p[i * 3 + c];
  double value[3], axis[3][3];
  eigenSymmetric(cov, value, axis);
  const double total = value[0] + value[1] + value[2];
  if (!(total > 0.0)) return fit;
  for (int a = 0; a < 3; ++a) fit.share[a] = value[a] / total;
  fit.cover = fit.share[2];
  // Two axes at least: the tag turned about one axis, its field runs round a
  // circle, across which the offset is fitted.
  if (!(fit.share[1] >= kSphereCover)) return fit;
  bool free[3] = {true, true, fit.share[2] >= kSphereCover};
  // An axis the field hardly turns about: its offset cannot be told from the
  // field and is held at 0 (that of the raw readings), in the points' units.
  double held[3];
  for (int a = 0; a < 3; ++a)
    held[a] = -(axis[0][a] * f.mean[0] + axis[1][a] * f.mean[1] + axis[2][a] * f.mean[2]) / f.unit;
  double centre[3];
  if (!sphereCentre(f, axis, free, held, centre)) return fit;
  double scale[3] = {1.0, 1.0, 1.0};
  fit.kind = free[2] ? MagFitKind::Sphere : MagFitKind::Circle;
  if (fit.cover >= kEllipsoidCover) {
    double eCentre[3], eScale[3];
    // Scales far from 1 are no soft iron a tag has: the sphere stands then.
    if (ellipsoid(f, eCentre, eScale) && *std::min_element(eScale, eScale + 3) > 0.5 &&
        *std::max_element(eScale, eScale + 3) < 2.0) {
      fit.kind = MagFitKind::Ellipsoid;
      for (int c = 0; c < 3; ++c) {
        centre[c] = eCentre[c];
        scale[c] = eScale[c];
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    fit.offset[c] = centre[c] * f.unit + f.mean[c];
    fit.scale[c] = scale[c];
  }
  fit.spreadAfter = fieldSpreadOf(mx, my, mz, n, fit.offset, fit.scale);
  return fit;
}

void applyMagFit(const MagFit& fit, float* mx, float* my, float* mz, int n) {
  if (fit.kind == MagFitKind::None) return;
  float* ch[3] = {mx, my, mz};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < n; ++i)
      ch[c][i] = static_cast<float>(fit.scale[c] * (ch[c][i] - fit.offset[c]));
}
