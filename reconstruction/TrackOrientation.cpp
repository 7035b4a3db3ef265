// Body axes from the tag calibration (TagCalibration.h), Euler angles, rates
// and ribbon geometry of a Track.
//
// Frames: tag coordinates are the sensor axes of the tag; the world is x east,
// y north, z up (m, z = -depth). The body axes stored here are unit vectors in
// the world: forward F, dorsal D and lateral L = port (left) side. Note that
// Session::WFrameFromEuler stores the starboard side in `lateral` instead;
// both conventions are relied on by the drawing and the files.
//
// Angles in degrees (heading 0 north, 90 east; pitch positive nose-down; roll
// positive when the starboard side goes down), rates in degrees per second.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "RecordSettings.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "TrackSettings.h"
#include "Matrix.h"
#include "Track.h"
#include "constants.h"

namespace {

constexpr float kDegPerRadF = static_cast<float>(kDegPerRad);

// atan2 in single precision (within 3e-7 rad of the exact value, a few
// units in the last place), branch-free so that the per-sample loops do not
// stall on the library call. Range reduction to [0, 1] by swapping the
// arguments, then to [0, tan(pi/8)] about pi/4, and an odd polynomial for the
// arc tangent there. The special values follow the library atan2: (+-0, +0)
// gives +-0 and (+-0, -0) gives +-pi, both infinite gives a diagonal, any NaN
// gives NaN; the ratio is formed directly, so subnormal and huge arguments
// keep their angle.
inline float atan2Single(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const bool swap = ay > ax;
  const float mx = swap ? ay : ax, mn = swap ? ax : ay;
  // tan of the reduced angle, 0 ... 1 (mn is 0 too when mx is, and 0 / 1
  // keeps it; NaN stays NaN). No division is left to a condition, so the
  // loops that call this run on vectors.
  const float ratio = mn / (mx == 0.0f ? 1.0f : mx);
  // mn infinite means both are (a diagonal); a plain compare keeps the loop fast.
  const float t = mn == std::numeric_limits<float>::infinity() ? 1.0f : ratio;
  const float w = (t - 1.0f) / (t + 1.0f);
  const bool big = t > 0.41421356f;  // beyond tan(pi/8)
  const float u = big ? w : t;
  const float z = u * u;
  float q = 8.05374449538e-2f;
  q = q * z - 1.38776856032e-1f;
  q = q * z + 1.99777106478e-1f;
  q = q * z - 3.33329491539e-1f;
  float r = q * z * u + u;  // arc tangent of u
  r += big ? static_cast<float>(kPi / 4) : 0.0f;
  const float rs = static_cast<float>(kPi / 2) - r;
  r = swap ? rs : r;
  const float rn = static_cast<float>(kPi) - r;
  std::uint32_t xBits;  // the sign bit: -0 counts as negative, as in atan2
  std::memcpy(&xBits, &x, sizeof xBits);
  r = (xBits >> 31) != 0 ? rn : r;
  return std::copysign(r, y);
}

inline int clampIndex(int v, int hi) {
  return v < 0 ? 0 : (v > hi ? hi : v);
}

}  // namespace

bool Track::SetGrav(const SensorRecord& sensors, TagCalibration& calibration, int start, int end) {
  if (!calibration.calibrateStretch(sensors, sampleCount, start, end)) return false;
  rebuildAfterCalibration(sensors, calibration, clampIndex(end, sampleCount));
  return true;
}

void Track::rebuildAfterCalibration(const SensorRecord& sensors, const TagCalibration& calibration,
                                    int end) {
  const int s = (settings != nullptr && settings->azimuthFromCursor) ? end : 0;
  std::fprintf(stderr, "DBG %d\n", s);
  defineTrack(sensors, calibration, s, sampleCount);
  makeTrackBox(s, sampleCount);
  std::fprintf(stderr, "Track Made \n");
}

namespace {

// Pitch (degrees, nose-down positive) from the height of the unit forward axis.
inline float pitchOf(float fz) {
  // A unit vector rounded in single precision may leave [-1, 1] slightly.
  fz = fz > 1.0f ? 1.0f : (fz < -1.0f ? -1.0f : fz);
  return -std::asin(fz) * kDegPerRadF;
}

// Heading, pitch and roll (degrees) of one sample's body axes: heading from
// the forward axis (0 north, 90 east), pitch = -asin(forward.z) (nose-down
// positive), roll = atan2(lateral.z, dorsal.z).
inline void eulerOf(const float F[3], const float L[3], const float D[3], float& heading,
                    float& pitch, float& roll) {
  heading = atan2Single(F[0], F[1]) * kDegPerRadF;
  pitch = pitchOf(F[2]);
  roll = atan2Single(L[2], D[2]) * kDegPerRadF;
}

}  // namespace

namespace {

// The rebuild works in blocks of samples: the sensor references are copied
// into one array per component, every step is a plain loop over the block
// (which the compiler turns into vector instructions, four samples at a time),
// and the results are copied back. Each sample sees exactly the operations of
// a one-sample-at-a-time loop, so the results are the same to the last bit.
constexpr int kBlock = 64;

// Body axes (world) and heading and roll (degrees) of one block of samples.
struct AxisBlock {
  float f[3][kBlock];  // forward
  float l[3][kBlock];  // lateral, port side
  float d[3][kBlock];  // dorsal
  float heading[kBlock];
  float roll[kBlock];
};

// Axes of samples i0 ... i0 + count - 1 (count <= kBlock) from the east,
// north and accelerometer references (tag coordinates), the tag-to-animal rows
// and the declination turn (cos, sin).
inline void axesOfBlock(const float (*__restrict east)[3], const float (*__restrict north)[3],
                        const float (*__restrict accel)[3], int i0, int count,
                        const double rows[3][3], float cd, float sd, AxisBlock& out) {
  float ref[3][3][kBlock];  // [reference: east, north, up][component][sample]
  for (int j = 0; j < count; ++j) {
    for (int c = 0; c < 3; ++c) {
      ref[0][c][j] = east[i0 + j][c];
      ref[1][c][j] = north[i0 + j][c];
      ref[2][c][j] = accel[i0 + j][c];
    }
  }
  float v[3][3][kBlock];  // [row: forward, starboard, up][east, north, up][sample]
  for (int r = 0; r < 3; ++r) {
    const double r0 = rows[r][0], r1 = rows[r][1], r2 = rows[r][2];
    for (int k = 0; k < 3; ++k) {
      const float* a0 = ref[k][0];
      const float* a1 = ref[k][1];
      const float* a2 = ref[k][2];
      float* o = v[r][k];
      for (int j = 0; j < count; ++j)
        o[j] = static_cast<float>(static_cast<double>(a0[j]) * r0 +
                                  static_cast<double>(a1[j]) * r1 +
                                  static_cast<double>(a2[j]) * r2);
    }
    // Unit length; a zero vector stays zero.
    float* vx = v[r][0];
    float* vy = v[r][1];
    float* vz = v[r][2];
    for (int j = 0; j < count; ++j) {
      const float len = std::sqrt(vx[j] * vx[j] + vy[j] * vy[j] + vz[j] * vz[j]);
      const float l = len > 0.0f ? len : 1.0f;
      vx[j] /= l;
      vy[j] /= l;
      vz[j] /= l;
    }
  }
  // Declination turn from magnetic to true north (east positive). The
  // lateral row points to the starboard side; the stored axis is port.
  for (int j = 0; j < count; ++j) {
    out.f[0][j] = v[0][0][j] * cd + v[0][1][j] * sd;
    out.f[1][j] = v[0][1][j] * cd - v[0][0][j] * sd;
    out.f[2][j] = v[0][2][j];
    out.l[0][j] = -(v[1][0][j] * cd + v[1][1][j] * sd);
    out.l[1][j] = -(v[1][1][j] * cd - v[1][0][j] * sd);
    out.l[2][j] = -v[1][2][j];
    out.d[0][j] = v[2][0][j] * cd + v[2][1][j] * sd;
    out.d[1][j] = v[2][1][j] * cd - v[2][0][j] * sd;
    out.d[2][j] = v[2][2][j];
  }
  // Heading from the forward axis, roll from the lateral and dorsal heights.
  for (int j = 0; j < count; ++j) {
    out.heading[j] = atan2Single(out.f[0][j], out.f[1][j]) * kDegPerRadF;
    out.roll[j] = atan2Single(out.l[2][j], out.d[2][j]) * kDegPerRadF;
  }
}

}  // namespace

void Track::defineTrack(const SensorRecord& sensors, const TagCalibration& calibration, int start,
                        int end) {
  // Only a raw data set has the per-sample references; the callers that can
  // reach here without them report it themselves.
  if (!sensors.hasAxisReferences()) return;
  start = clampIndex(start, sampleCount);
  end = clampIndex(end, sampleCount);

  const float d = static_cast<float>(static_cast<double>(record->declination) * kRadPerDeg);
  const float cd = std::cos(d);
  const float sd = std::sin(d);
  // The frame rows from the calibration's axes and azimuth as they are now.
  float tagToAnimal[3][3];
  calibration.frameRows(tagToAnimal);

  // Position before the first step, world m.
  float px = 0.0f, py = 0.0f;
  if (start < end && !(start <= 20 && settings->georefShiftPending)) {
    px = x[start];
    py = y[start];
  }
  const float dt = sampleInterval;             // s per sample
  const float fixedSpeed = settings->defaultSpeed;  // m/s
  const bool useModel = speedModelActive && modelSpeed != nullptr;

  // Tag-to-animal rows (tag coordinates) in double for the projections.
  double rows[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[r][c] = tagToAnimal[r][c];

  AxisBlock b;
  for (int i0 = start; i0 < end; i0 += kBlock) {
    // Each row of tagToAnimal expressed in the sample's (east, north, up)
    // frame, made unit length and turned to true north; a full block with a
    // constant count so that its loops run on vectors.
    const int count = end - i0 < kBlock ? end - i0 : kBlock;
    if (count == kBlock)
      axesOfBlock(sensors.eastRef, sensors.northRef, sensors.accelUnit, i0, kBlock, rows, cd, sd, b);
    else
      axesOfBlock(sensors.eastRef, sensors.northRef, sensors.accelUnit, i0, count, rows, cd, sd, b);
    for (int j = 0; j < count; ++j) {
      const int i = i0 + j;
      for (int c = 0; c < 3; ++c) {
        axes.forward[i][c] = b.f[c][j];
        axes.lateral[i][c] = b.l[c][j];
        axes.dorsal[i][c] = b.d[c][j];
      }
      // The angles of the rebuilt samples while their axes are at hand (the
      // samples before start get theirs from EulerFromFrame below).
      heading[i] = b.heading[j];
      roll[i] = b.roll[j];
      pitch[i] = pitchOf(b.f[2][j]);
      // Dead reckoning: the stored position is the one before this sample's
      // step; the step is the horizontal part of the unit forward axis times
      // the speed (no 1/cos pitch); z comes from depth and is never integrated.
      x[i] = px;
      y[i] = py;
      const float speed = useModel ? modelSpeed[i] : fixedSpeed;
      px += dt * b.f[0][j] * speed;
      py += dt * b.f[1][j] * speed;
    }
  }

  // Angles of samples 0 ... end - 1 (those from start on are done), then
  // rates and colours of samples 0 ... end - 1.
  EulerFromFrame(start < end ? start : end);
  makeTrackAngles(end);
}

void Track::EulerFromFrame(int count) {
  count = clampIndex(count, sampleCount);
  for (int i = 0; i < count; ++i)
    eulerOf(axes.forward[i], axes.lateral[i], axes.dorsal[i], heading[i], pitch[i], roll[i]);
}

namespace {

// Successive axes of one block of samples: the forward axis before each
// sample (prev) and the sample's own forward, dorsal and lateral axes.
struct TurnBlock {
  float prev[3][kBlock];
  float f[3][kBlock];
  float d[3][kBlock];
  float l[3][kBlock];
};

inline float dotOf(const float (&a)[3][kBlock], const float (&b)[3][kBlock], int j) {
  return static_cast<float>(static_cast<double>(a[0][j]) * b[0][j] +
                            static_cast<double>(a[1][j]) * b[1][j] +
                            static_cast<double>(a[2][j]) * b[2][j]);
}

// Pitch and yaw rates (deg/s) of m samples of a block; rate in samples per
// second. A pitch step over 0.4 rad per sample is dropped (rate 0).
inline void turnRatesOfBlock(const TurnBlock& b, int m, float rate, float* __restrict pitchRate,
                             float* __restrict yawRate) {
  const float maxStep = 0.4f;  // rad per sample
  for (int j = 0; j < m; ++j) {
    const float c = dotOf(b.prev, b.f, j);
    float thetaP = atan2Single(dotOf(b.prev, b.d, j), c);
    const float thetaY = atan2Single(dotOf(b.prev, b.l, j), c);
    thetaP = (thetaP > maxStep || thetaP < -maxStep) ? 0.0f : thetaP;
    pitchRate[j] = rate * thetaP * kDegPerRadF;
    yawRate[j] = rate * thetaY * kDegPerRadF;
  }
}

}  // namespace

void Track::makeTrackAngles(int count) {
  count = clampIndex(count, sampleCount);
  if (count < 3) return;
  const float rate = record->sampleRate;  // samples per second

  // Turning between successive forward axes, projected on the dorsal axis
  // (pitch, nose-up negative) and on the lateral axis (yaw). The first sample
  // is measured against (1, 0, 0). Worked in blocks as the axes are.
  static const float kFirst[3] = {1.0f, 0.0f, 0.0f};
  TurnBlock b;
  const int steps = count - 1;
  for (int i0 = 0; i0 < steps; i0 += kBlock) {
    const int m = steps - i0 < kBlock ? steps - i0 : kBlock;
    for (int j = 0; j < m; ++j) {
      const int i = i0 + j;
      const float* prev = i == 0 ? kFirst : axes.forward[i - 1];
      for (int c = 0; c < 3; ++c) {
        b.prev[c][j] = prev[c];
        b.f[c][j] = axes.forward[i][c];
        b.d[c][j] = axes.dorsal[i][c];
        b.l[c][j] = axes.lateral[i][c];
      }
    }
    if (m == kBlock)
      turnRatesOfBlock(b, kBlock, rate, pitchRate + i0, yawRate + i0);
    else
      turnRatesOfBlock(b, m, rate, pitchRate + i0, yawRate + i0);
  }
  pitchRate[count - 1] = 0.0f;
  yawRate[count - 1] = 0.0f;

  differentiate(count, pitchRate, flukeSignal);
  differentiate(count, heading, headingRate);
  differentiate(count, z, vertSpeed);

  // Rolled more than 40 degrees either way: yellow (1, 1, 0); otherwise the
  // track colour.
  const float base[3] = {ribbon.trackColour[0], ribbon.trackColour[1], ribbon.trackColour[2]};
  for (int i = 0; i < count - 1; ++i) {
    const bool rolled = roll[i] < -40.0f || roll[i] > 40.0f;
    ribbon.sampleColour[i][0] = rolled ? 1.0f : base[0];
    ribbon.sampleColour[i][1] = rolled ? 1.0f : base[1];
    ribbon.sampleColour[i][2] = rolled ? 0.0f : base[2];
  }
}

void Track::differentiate(int count, const float* series, float*& result) {
  if (count < 3 || series == nullptr) return;
  // First use on a hand-made track: sized for the whole track, as every reader
  // indexes it up to sampleCount.
  if (result == nullptr) result = new float[count > sampleCount ? count : sampleCount]();
  const float step = 2.0f / record->sampleRate;           // s between the two neighbours
  result[0] = 0.0f;
  result[count - 1] = 0.0f;
  for (int i = 1; i < count - 1; ++i) {
    const float v = (series[i + 1] - series[i - 1]) / step;
    result[i] = (v > 40.0f || v < -40.0f) ? 0.0f : v;
  }
}

void Track::makeTrackBox(int start, int end) {
  start = clampIndex(start, sampleCount);
  end = clampIndex(end, sampleCount);
  const float w = ribbon.ribbonHalfWidth;             // m
  const float h = ribbon.ribbonDepth;                 // m
  const float gain = settings->flukingGain * 0.2f;  // m per unit of fluking signal
  const float* fluking = flukeSignal;
  for (int i = start; i < end; ++i) {
    const float P[3] = {x[i], y[i], z[i]};
    const float* L = axes.lateral[i];
    const float* D = axes.dorsal[i];
    const float fluke = fluking != nullptr ? fluking[i] : 0.0f;
    for (int c = 0; c < 3; ++c) {
      const float top1 = P[c] + w * L[c];
      const float top2 = P[c] - w * L[c];
      ribbon.ribbonTop1[i][c] = top1;
      ribbon.ribbonBottom1[i][c] = top1 - h * D[c];
      ribbon.ribbonTop2[i][c] = top2;
      ribbon.ribbonBottom2[i][c] = top2 - h * D[c];
      ribbon.flukePoint[i][c] = P[c] + D[c] * fluke * gain;
    }
    const bool warm = fluke > 0.0f;
    ribbon.flukeColour[i][0] = warm ? 1.0f : 0.0f;
    ribbon.flukeColour[i][1] = warm ? 0.3f : 1.0f;
    ribbon.flukeColour[i][2] = warm ? 0.0f : 1.0f;
  }
}
