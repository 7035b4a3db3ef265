// Swimming-speed models of Track: thrust from the fluking signal or the
// dynamic acceleration, integrated through a thrust-and-drag recurrence into
// modelSpeed; the flow-noise speed copied into soundSpeed and used to
// re-integrate a stretch of the track; and the dormant lateral-energy series.
//
// Units: speeds m/s, positions m (x east, y north), angles degrees, times s.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Fourier.h"
#include "QuantityRanges.h"
#include "Track.h"
#include "acouSpeed.h"
#include "constants.h"

namespace {

constexpr int kBlock = 10;       // samples per thrust block
constexpr int kWindow = 32;      // points of the thrust spectrum
constexpr int kWindowLead = 16;  // the window of block b starts 16 samples before sample 10b
constexpr int kThrustBins = 16;  // highest power bin computed
constexpr int kAcouValues = 1200;     // values held by the flow-noise speed record
// Flow-noise values one sample may cover, and the last value a step counts
// to: bounds that keep the counts in range for any sample interval (a
// sample of 1000 s at the shortest time step of 0.125 s covers 8000 values).
constexpr int kMaxSampleValues = 1 << 20;
constexpr float kMaxStepValue = 1.0e9f;
// Where the flow-noise speed re-integrates the track (setAccoSpeed): deeper
// than 3 m, so that surface splashing does not count as flow noise, and at less
// than 30 degrees of pitch. Its own rule: the dive rule of the dive list and the
// dive statistics (analysis/DiveRule.h) uses the same depth but is separate.
constexpr float kFlowNoiseMinDepth = 3.0f;  // m
constexpr float kFlowNoiseMaxPitch = 30.0f; // degrees, either sign

// Thrust of each 10-sample block of series (count samples), m / 10 + 1 values
// (m = count / 10). Blocks 0 ... 9 and m - 10 ... m stay 0. Fluking thrust is
// (0.5 S)^0.9, acceleration thrust (100 S)^0.8, with S the frequency-weighted
// power sum of bins 1 ... 14 of the 32-point power spectrum of the window
// centred on the block's first sample. The caller releases the array.
float* thrustPerBlock(const float* series, int count, bool fluking) {
  const int m = count / kBlock;
  float* thrust = new float[m + 1]();
  if (series == nullptr) return thrust;
  CFourier fft(kWindow);
  float power[kThrustBins + 1] = {};
  for (int b = 10; b <= m - 11; ++b) {
    fft.ComplexFFT(series + (kBlock * b - kWindowLead), kWindow, kThrustBins, power, FFT_POWER);
    float s = 0.0f;
    for (int k = 1; k <= 14; ++k) s += static_cast<float>(k) * power[k];
    if (fluking) {
      thrust[b] = static_cast<float>(std::pow(0.5 * s, 0.9));
    } else {
      thrust[b] = static_cast<float>(std::pow(100.0 * s, 0.8));
    }
  }
  return thrust;
}

}  // namespace

void Track::makeSpeedHumpback(int count, float* params) {
  if (count > sampleCount) count = sampleCount;
  if (count <= 0 || modelSpeed == nullptr || z == nullptr || pitch == nullptr ||
      vertSpeed == nullptr) {
    return;
  }
  float* thrust = thrustPerBlock(flukeSignal, count, true);
  const float p0 = params[0];  // thrust gain
  const float p1 = params[1];  // linear drag
  const float p2 = params[2];  // quadratic drag
  float v = 1.0f;              // m/s
  for (int i = 0; i < count; ++i) {
    // Drag is four times higher within 1.5 m of the surface.
    const float q = z[i] > -1.5f ? 4.0f * p2 : p2;
    v = p0 * thrust[i / kBlock] + v - p1 * v - q * v * v;
    // On a steep dive or ascent the vertical speed over the sine of the pitch
    // is the speed along the body axis.
    if (std::fabs(vertSpeed[i]) > 0.5f) {
      const float s = static_cast<float>(std::sin(pitch[i] * kPi / 180.0));
      if (std::fabs(s) > 0.34f) v = std::fabs(vertSpeed[i] / s);
    }
    if (v > 3.0f) v = 3.0f;
    modelSpeed[i] = v;
  }
  delete[] thrust;
  speedModelActive = true;
}

void Track::makeSpeedManatee(int count, float* params) {
  if (count > sampleCount) count = sampleCount;
  if (count <= 0 || modelSpeed == nullptr) return;
  float* thrust = thrustPerBlock(dynAccel, count, false);
  const float p0 = params[0];
  const float p1 = params[1];
  const float p2 = params[2];
  float v = 0.3f;  // model state, m/s before the 0.4 scale
  for (int i = 0; i < count; ++i) {
    v = p0 * thrust[i / kBlock] + v - v * p1 - v * v * p2;
    if (v < 0.01f) v = 0.01f;
    if (v > 3.0f) v = 3.0f;
    modelSpeed[i] = 0.4f * v;
  }
  delete[] thrust;
  speedModelActive = true;
}

DepthRateSpeed Track::makeSpeedDepthRate(int count, float constantSpeed) {
  DepthRateSpeed out;
  if (count > sampleCount) count = sampleCount;
  if (count <= 0 || modelSpeed == nullptr || z == nullptr || pitch == nullptr) return out;
  const double dt = sampleInterval > 0.0f ? sampleInterval : 1.0;  // s per sample
  // Half the window in samples, at least one: the window is i - h ... i + h,
  // at least kDepthRateWindow s long (a sample interval held in float, 0.2 s
  // as 0.2000000030, must not lose a sample).
  const int h = std::max(1, static_cast<int>(std::ceil(0.5 * kDepthRateWindow / dt - 1e-4)));
  out.windowSamples = 2 * h;
  const double minSine = std::sin(kDepthRateMinPitch * kPi / 180.0);

  // Running integral of sin(pitch) dt by the trapezoid rule: area[i] is the
  // integral from sample 0 to sample i (s; pitch positive nose-down, so the
  // integral grows on a descent).
  std::vector<double> area(static_cast<size_t>(count), 0.0);
  double prev = std::sin(pitch[0] * kPi / 180.0);
  for (int i = 1; i < count; ++i) {
    const double sine = std::sin(pitch[i] * kPi / 180.0);
    area[static_cast<size_t>(i)] = area[static_cast<size_t>(i - 1)] + 0.5 * (prev + sine) * dt;
    prev = sine;
  }

  std::vector<char> steep(static_cast<size_t>(count), 0);
  std::vector<float> steepSpeeds;
  for (int i = h; i + h < count; ++i) {
    const int a = i - h, b = i + h;
    // Depth, m positive down (z is up).
    const double da = -z[a], db = -z[b], di = -z[i];
    if (!(std::min(da, std::min(db, di)) > kDepthRateMinDepth)) continue;
    const double span = (b - a) * dt;
    const double along = area[static_cast<size_t>(b)] - area[static_cast<size_t>(a)];
    if (!(std::fabs(along) >= minSine * span)) continue;  // not steep (or not a number)
    if (!(std::fabs(db - da) >= kDepthRateMinChange)) continue;
    const double v = (db - da) / along;  // m/s; negative: depth and pitch disagree
    if (!(v >= 0.0 && v <= kDepthRateMaxSpeed)) continue;
    modelSpeed[i] = static_cast<float>(v);
    steep[static_cast<size_t>(i)] = 1;
    steepSpeeds.push_back(static_cast<float>(v));
  }

  out.samples = count;
  out.steep = static_cast<int>(steepSpeeds.size());
  out.fromSteep = out.steep > 0 && out.steep * dt >= kDepthRateMinSteepTime - 1e-3;
  out.carried = constantSpeed;
  if (out.fromSteep) {
    // The median: the constant that fits the steep samples' speeds best in
    // absolute error, unmoved by a few wild windows.
    const size_t mid = steepSpeeds.size() / 2;
    std::nth_element(steepSpeeds.begin(), steepSpeeds.begin() + static_cast<long>(mid), steepSpeeds.end());
    float median = steepSpeeds[mid];
    if (steepSpeeds.size() % 2 == 0) {
      const float below = *std::max_element(steepSpeeds.begin(), steepSpeeds.begin() + static_cast<long>(mid));
      median = 0.5f * (median + below);
    }
    out.carried = median;
  }
  for (int i = 0; i < count; ++i)
    if (steep[static_cast<size_t>(i)] == 0) modelSpeed[i] = out.carried;
  speedModelActive = true;
  return out;
}

bool isStorableSoundSpeed(float v) {
  if (!std::isfinite(v)) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%4.3f", static_cast<double>(v));
  const double back = std::strtod(text, nullptr);
  return back >= 0.0 && back < kMaxSpeed;
}

void Track::getAcouSpeed(int start, int& count) {
  count = 0;
  AcouSpeedStep step;
  if (!beginAcouStep(start, step)) return;
  takeAcouRefresh(step);
  endAcouStep(step, count);
}

int Track::acouStepStart(int cursor) const {
  // Keep the 30 samples inside the track.
  int start = cursor;
  if (start > sampleCount - kAcouStepSamples) start = sampleCount - kAcouStepSamples;
  return start < 0 ? 0 : start;
}

bool Track::beginAcouStep(int start, AcouSpeedStep& step) {
  step = AcouSpeedStep();
  if (acou == nullptr || soundSpeed == nullptr) return false;
  if (!(acou->timeStep > 0.0f)) {
    fputs("NO FLOW NOISE SPEED\n", stderr);
    return false;
  }
  if (sampleCount < kAcouStepSamples) return false;
  step.start = acouStepStart(start);

  // Flow-noise values per track sample: sample start + i lies i x r values
  // after the value 0 of the step's first refresh.
  const float r = sampleInterval / acou->timeStep;
  fprintf(stderr, "TIME RATIO%g\n", r);
  step.ratio = r;
  step.span = 1;
  if (r >= 1.0f) step.span = r < static_cast<float>(kMaxSampleValues) ? static_cast<int>(r) : kMaxSampleValues;
  for (float& v : step.first) v = kNoSoundSpeed;
  return true;
}

namespace {

// Values first ... last (counted over the step's consecutive refreshes) of
// sample i of the step; last < 0 when the sample has none (a ratio that is
// not a number or too large to count).
void sampleValues(const AcouSpeedStep& step, int i, long long& first, long long& last) {
  const float fj = step.ratio * static_cast<float>(i);
  if (!(fj >= 0.0f && fj < kMaxStepValue)) {
    first = last = -1;
    return;
  }
  first = static_cast<long long>(fj);
  last = first + step.span - 1;
}

}  // namespace

void Track::storeAcouSample(AcouSpeedStep& step, int i) {
  // Mean of the values with sound under them; none: no speed for the sample.
  float mean = step.heard[i] > 0 ? step.sum[i] / static_cast<float>(step.heard[i]) : kNoSoundSpeed;
  if (!isStorableSoundSpeed(mean)) mean = kNoSoundSpeed;
  soundSpeed[step.start + i] = mean;
  fprintf(stderr, "ACOU %d %g %g\n", step.start + i, step.first[i], mean);
  step.stored = i + 1;
}

bool Track::takeAcouRefresh(AcouSpeedStep& step) {
  if (acou == nullptr || soundSpeed == nullptr) return false;
  int per = acou->written;  // values this refresh wrote
  if (per > kAcouValues) per = kAcouValues;
  if (per < 0) per = 0;
  // This refresh holds the step's values base ... end - 1.
  const long long base = static_cast<long long>(step.refreshes) * per;
  const long long end = base + per;
  step.refreshes += 1;
  for (int i = step.stored; i < kAcouStepSamples; ++i) {
    long long first = 0, last = 0;
    sampleValues(step, i, first, last);
    if (last < 0) {  // no values at all
      if (i == step.stored) storeAcouSample(step, i);
      continue;
    }
    if (first >= end) break;  // this sample and the later ones start in a later refresh
    const long long lo = first > base ? first : base;
    const long long hi = last < end - 1 ? last : end - 1;
    for (long long q = lo; q <= hi; ++q) {
      const int v = static_cast<int>(q - base);
      if (q == first) step.first[i] = acou->speed[v];
      if (!acou->hasValue(v)) continue;
      step.sum[i] += acou->speed[v];
      step.heard[i] += 1;
    }
    // Samples end in order: once one needs a later refresh, so do those after it.
    if (last < end && i == step.stored) storeAcouSample(step, i);
  }
  return per > 0 && step.stored < kAcouStepSamples;
}

void Track::endAcouStep(AcouSpeedStep& step, int& count) {
  count = 0;
  if (soundSpeed == nullptr) return;
  for (int i = step.stored; i < kAcouStepSamples; ++i) storeAcouSample(step, i);
  count = kAcouStepSamples;
}

void Track::setAccoSpeed(int start, int end) {
  fprintf(stderr, "ACCO SPEED %d %d\n", start, end);
  const float timeStep = acou != nullptr ? acou->timeStep : 0.0f;
  fprintf(stderr, "TS  RATIO%g %g %g\n", sampleInterval, timeStep,
          sampleInterval * 0.1f / timeStep);
  if (x == nullptr || y == nullptr || z == nullptr || pitch == nullptr || axes.forward == nullptr ||
      soundSpeed == nullptr) {
    return;
  }
  if (start < 0) start = 0;
  if (end > sampleCount) end = sampleCount;
  if (start >= end) return;

  double px = x[start];
  double py = y[start];
  float prevX = x[start];  // position of sample i - 1 before this pass
  float prevY = y[start];
  for (int i = start + 1; i < end; ++i) {
    const float oldX = x[i];
    const float oldY = y[i];
    // Only below 3 m and at shallow pitch is the flow-noise speed trusted; a
    // negative speed is the "no value" marker.
    if (std::fabs(z[i]) > kFlowNoiseMinDepth && std::fabs(pitch[i]) < kFlowNoiseMaxPitch &&
        soundSpeed[i] >= 0.0f) {
      const float step = soundSpeed[i] * sampleInterval;  // m along the body axis
      px += step * axes.forward[i][0];
      py += step * axes.forward[i][1];
    } else {
      px += oldX - prevX;
      py += oldY - prevY;
    }
    x[i] = static_cast<float>(px);
    y[i] = static_cast<float>(py);
    prevX = oldX;
    prevY = oldY;
  }
  makeTrackBox(start, end);
}

void Track::getLateralEnergy(int start, int end, float* out) {
  if (out != nullptr) {
    for (int i = 0; i < 2000; ++i) out[i] = 0.0f;
  }
  if (yawRate == nullptr || soundSpeed == nullptr) return;
  // The 32-sample window c - 16 ... c + 15 must lie inside the track.
  const int first = start > kWindowLead ? start : kWindowLead;
  const int last = end < sampleCount - (kWindow - kWindowLead) + 1
                       ? end
                       : sampleCount - (kWindow - kWindowLead) + 1;
  if (start < 0 || first >= last) return;
  CFourier fft(kWindow);
  float power[kWindow] = {};
  for (int c = first; c < last; ++c) {
    fft.ComplexFFT(yawRate + (c - kWindowLead), kWindow, kWindow - 1, power, FFT_POWER);
    float sum = 0.0f;
    for (int k = 4; k <= 23; ++k) sum += power[k];
    soundSpeed[c - start] = sum;
  }
}
