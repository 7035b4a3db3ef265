// Tag frame calibration, body axes, Euler angles, rates and ribbon geometry of
// a Track.
//
// Frames: tag coordinates are the sensor axes of the tag; the world is x east,
// y north, z up (m, z = -depth). The body axes stored here are unit vectors in
// the world: forward F, dorsal D and lateral L = port (left) side. Note that
// whalePath::WFrameFromEuler stores the starboard side in `lateral` instead;
// both conventions are relied on by the drawing and the files.
//
// Angles in degrees (heading 0 north, 90 east; pitch positive nose-down; roll
// positive when the starboard side goes down), rates in degrees per second.
#include <cmath>
#include <cstdio>
#include <limits>

#include "GUIstruct.h"
#include "Matrix.h"
#include "Track.h"
#include "constants.h"

namespace {

constexpr float kDegPerRadF = static_cast<float>(kDegPerRad);

// Unit length in single precision; a zero vector stays zero (as
// TwMatrix::Normalize3, kept inline because it runs three times per sample).
inline void normalise3(float v[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float l = len > 0.0f ? len : 1.0f;
  v[0] /= l;
  v[1] /= l;
  v[2] /= l;
}

inline double dot3(const float a[3], const float b[3]) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
         static_cast<double>(a[2]) * b[2];
}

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
  // tan of the reduced angle, 0 ... 1 (mn is 0 too when mx is; NaN stays NaN).
  const float ratio = mx == 0.0f ? mn : mn / mx;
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
  r = std::signbit(x) ? rn : r;  // -0 counts as negative, as in atan2
  return std::copysign(r, y);
}

inline int clampIndex(int v, int hi) {
  return v < 0 ? 0 : (v > hi ? hi : v);
}

}  // namespace

bool Track::SetGrav(int start, int end) {
  if (accelUnit == nullptr || magUnit == nullptr || eastRef == nullptr || northRef == nullptr) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return false;
  }
  start = clampIndex(start, sampleCount);
  end = clampIndex(end, sampleCount);
  if (end <= start) {
    std::fprintf(stderr, "CALIBRATION STRETCH EMPTY %d %d\n", start, end);
    return false;
  }

  // Sums of the unit sensor vectors over the stretch, single precision.
  float sumA[3] = {0.0f, 0.0f, 0.0f};
  float sumM[3] = {0.0f, 0.0f, 0.0f};
  for (int i = start; i < end; ++i) {
    for (int c = 0; c < 3; ++c) {
      sumA[c] += accelUnit[i][c];
      sumM[c] += magUnit[i][c];
    }
  }
  const float lenA = std::sqrt(sumA[0] * sumA[0] + sumA[1] * sumA[1] + sumA[2] * sumA[2]);
  const float lenM = std::sqrt(sumM[0] * sumM[0] + sumM[1] * sumM[1] + sumM[2] * sumM[2]);
  if (!(lenA > 0.0f) || !(lenM > 0.0f)) {
    // No direction to normalise (or not a number): keep the earlier calibration.
    std::fprintf(stderr, "CALIBRATION STRETCH HAS NO DIRECTION %d %d\n", start, end);
    return false;
  }

  // G points down (the accelerometer reads +1 g up at rest); H and K span the
  // horizontal plane of the stretch, tag coordinates.
  float m[3];
  for (int c = 0; c < 3; ++c) {
    gravityDir[c] = -sumA[c] / lenA;
    m[c] = -sumM[c] / lenM;
  }
  TwMatrix::crossProd(gravityDir, m, horizH);
  TwMatrix::crossProd(gravityDir, horizH, horizK);
  frameCalibrated = true;

  const int s = (gui != nullptr && gui->azimuthFromCursor) ? end : 0;
  std::fprintf(stderr, "DBG %d\n", s);
  defineTrack(s, sampleCount);
  makeTrackBox(s, sampleCount);
  std::fprintf(stderr, "Track Made \n");
  return true;
}

void Track::anteriorRot() {
  const double a = static_cast<double>(tagAzimuth) * kRadPerDeg;
  const float ca = static_cast<float>(std::cos(a));
  const float sa = static_cast<float>(std::sin(a));
  for (int c = 0; c < 3; ++c) {
    tagToAnimal[0][c] = horizK[c] * ca + horizH[c] * sa;  // forward row
    tagToAnimal[1][c] = horizH[c] * ca - horizK[c] * sa;  // lateral row
    tagToAnimal[2][c] = -gravityDir[c];                   // up row
  }
}

namespace {

// Heading, pitch and roll (degrees) of one sample's body axes: heading from
// the forward axis (0 north, 90 east), pitch = -asin(forward.z) (nose-down
// positive), roll = atan2(lateral.z, dorsal.z).
inline void eulerOf(const float F[3], const float L[3], const float D[3], float& heading,
                    float& pitch, float& roll) {
  float fz = F[2];
  // A unit vector rounded in single precision may leave [-1, 1] slightly.
  fz = fz > 1.0f ? 1.0f : (fz < -1.0f ? -1.0f : fz);
  heading = atan2Single(F[0], F[1]) * kDegPerRadF;
  pitch = -std::asin(fz) * kDegPerRadF;
  roll = atan2Single(L[2], D[2]) * kDegPerRadF;
}

}  // namespace

void Track::defineTrack(int start, int end) {
  // Only a raw data set has the per-sample references; the callers that can
  // reach here without them report it themselves.
  if (accelUnit == nullptr || eastRef == nullptr || northRef == nullptr) return;
  start = clampIndex(start, sampleCount);
  end = clampIndex(end, sampleCount);

  const float d = static_cast<float>(static_cast<double>(gui->declination) * kRadPerDeg);
  const float cd = std::cos(d);
  const float sd = std::sin(d);
  anteriorRot();

  // Position before the first step, world m.
  float px = 0.0f, py = 0.0f;
  if (start < end && !(start <= 20 && gui->georefShiftPending)) {
    px = x[start];
    py = y[start];
  }
  const float dt = sampleInterval;             // s per sample
  const float fixedSpeed = gui->defaultSpeed;  // m/s
  const bool useModel = speedModelActive && modelSpeed != nullptr;

  // Tag-to-animal rows (tag coordinates) in double for the projections.
  double rows[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[r][c] = tagToAnimal[r][c];

  for (int i = start; i < end; ++i) {
    // Each row expressed in the sample's (east, north, up) frame, made unit
    // length: F', L', U'.
    const double e[3] = {eastRef[i][0], eastRef[i][1], eastRef[i][2]};
    const double n[3] = {northRef[i][0], northRef[i][1], northRef[i][2]};
    const double a[3] = {accelUnit[i][0], accelUnit[i][1], accelUnit[i][2]};
    float v[3][3];
    for (int r = 0; r < 3; ++r) {
      v[r][0] = static_cast<float>(e[0] * rows[r][0] + e[1] * rows[r][1] + e[2] * rows[r][2]);
      v[r][1] = static_cast<float>(n[0] * rows[r][0] + n[1] * rows[r][1] + n[2] * rows[r][2]);
      v[r][2] = static_cast<float>(a[0] * rows[r][0] + a[1] * rows[r][1] + a[2] * rows[r][2]);
      normalise3(v[r]);
    }
    // Declination turn from magnetic to true north (east positive). The
    // lateral row points to the starboard side; the stored axis is port.
    float* F = forward[i];
    float* L = lateral[i];
    float* D = dorsal[i];
    F[0] = v[0][0] * cd + v[0][1] * sd;
    F[1] = v[0][1] * cd - v[0][0] * sd;
    F[2] = v[0][2];
    L[0] = -(v[1][0] * cd + v[1][1] * sd);
    L[1] = -(v[1][1] * cd - v[1][0] * sd);
    L[2] = -v[1][2];
    D[0] = v[2][0] * cd + v[2][1] * sd;
    D[1] = v[2][1] * cd - v[2][0] * sd;
    D[2] = v[2][2];
    // The angles of the rebuilt samples while their axes are at hand (the
    // samples before start get theirs from EulerFromFrame below).
    eulerOf(F, L, D, heading[i], pitch[i], roll[i]);
    // Dead reckoning: the stored position is the one before this sample's
    // step; the step is the horizontal part of the unit forward axis times
    // the speed (no 1/cos pitch); z comes from depth and is never integrated.
    x[i] = px;
    y[i] = py;
    const float speed = useModel ? modelSpeed[i] : fixedSpeed;
    px += dt * F[0] * speed;
    py += dt * F[1] * speed;
  }

  // Angles of samples 0 ... end - 1 (those from start on are done), then
  // rates and colours of samples 0 ... end - 1.
  EulerFromFrame(start < end ? start : end);
  makeTrackAngles(end);
}

void Track::EulerFromFrame(int count) {
  count = clampIndex(count, sampleCount);
  for (int i = 0; i < count; ++i)
    eulerOf(forward[i], lateral[i], dorsal[i], heading[i], pitch[i], roll[i]);
}

void Track::makeTrackAngles(int count) {
  count = clampIndex(count, sampleCount);
  if (count < 3) return;
  const float rate = gui->sampleRate;  // samples per second
  const float maxStep = 0.4f;          // rad per sample; larger pitch steps are dropped

  // Turning between successive forward axes, projected on the dorsal axis
  // (pitch, nose-up negative) and on the lateral axis (yaw). The first sample
  // is measured against (1, 0, 0).
  const float first[3] = {1.0f, 0.0f, 0.0f};
  const float* prev = first;
  for (int i = 0; i < count - 1; ++i) {
    const float c = static_cast<float>(dot3(prev, forward[i]));
    float thetaP = atan2Single(static_cast<float>(dot3(prev, dorsal[i])), c);
    const float thetaY = atan2Single(static_cast<float>(dot3(prev, lateral[i])), c);
    if (thetaP > maxStep || thetaP < -maxStep) thetaP = 0.0f;
    pitchRate[i] = rate * thetaP * kDegPerRadF;
    yawRate[i] = rate * thetaY * kDegPerRadF;
    prev = forward[i];
  }
  pitchRate[count - 1] = 0.0f;
  yawRate[count - 1] = 0.0f;

  differentiate(count, pitchRate, flukeSignal);
  differentiate(count, heading, headingRate);
  differentiate(count, z, vertSpeed);

  // Rolled more than 40 degrees either way: yellow; otherwise the track colour.
  static const float kRolledColour[3] = {1.0f, 1.0f, 0.0f};
  for (int i = 0; i < count - 1; ++i) {
    const float* colour = (roll[i] < -40.0f || roll[i] > 40.0f) ? kRolledColour : trackColour;
    sampleColour[i][0] = colour[0];
    sampleColour[i][1] = colour[1];
    sampleColour[i][2] = colour[2];
  }
}

void Track::differentiate(int count, const float* series, float*& result) {
  if (count < 3 || series == nullptr) return;
  // First use on a hand-made track: sized for the whole track, as every reader
  // indexes it up to sampleCount.
  if (result == nullptr) result = new float[count > sampleCount ? count : sampleCount]();
  const float step = 2.0f / gui->sampleRate;           // s between the two neighbours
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
  const float w = ribbonHalfWidth;             // m
  const float h = ribbonDepth;                 // m
  const float gain = gui->flukingGain * 0.2f;  // m per unit of fluking signal
  const float* fluking = flukeSignal;
  for (int i = start; i < end; ++i) {
    const float P[3] = {x[i], y[i], z[i]};
    const float* L = lateral[i];
    const float* D = dorsal[i];
    const float fluke = fluking != nullptr ? fluking[i] : 0.0f;
    for (int c = 0; c < 3; ++c) {
      const float top1 = P[c] + w * L[c];
      const float top2 = P[c] - w * L[c];
      ribbonTop1[i][c] = top1;
      ribbonBottom1[i][c] = top1 - h * D[c];
      ribbonTop2[i][c] = top2;
      ribbonBottom2[i][c] = top2 - h * D[c];
      flukePoint[i][c] = P[c] + D[c] * fluke * gain;
    }
    const bool warm = fluke > 0.0f;
    flukeColour[i][0] = warm ? 1.0f : 0.0f;
    flukeColour[i][1] = warm ? 0.3f : 1.0f;
    flukeColour[i][2] = warm ? 0.0f : 1.0f;
  }
}
