#include "DiveRule.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

}  // namespace

DiveRule::DiveRule(const DiveSettings& settings)
    : settings_(settings), depthZ_(-settings.depth), surfaceZ_(-settings.surfaceLevel()) {}

DiveRun DiveRule::next(const float* z, int from, int n) const {
  DiveRun run;
  if (z == nullptr) return run;
  int i = from < 0 ? 0 : from;
  while (i < n) {
    while (i < n && !belowSurface(z[i])) ++i;  // surface samples (or not a number)
    if (i >= n) break;
    const int first = i;
    bool passes = false;
    while (i < n && belowSurface(z[i])) {
      if (passesDepth(z[i])) passes = true;
      ++i;
    }
    if (passes) {
      run.first = first;
      run.last = i - 1;
      run.underWay = i >= n;
      return run;
    }
  }
  return run;
}

bool DiveRule::longEnough(int start, int end, float secPerSample) const {
  return !(static_cast<float>(end - start) * secPerSample < settings_.minDuration);
}

DivePhases DiveRule::phases(const float* z, const float* pitch, int start, int end, int deepest,
                            float secPerSample) const {
  DivePhases p;
  const float deepestZ = z[deepest];  // m, negative
  p.maxDepth = -deepestZ;
  // The bottom: samples deeper than the fraction of the maximum depth; the
  // deepest sample always is one.
  const float bottomZ = settings_.bottomFraction * deepestZ;
  p.bottomStart = deepest;
  p.bottomEnd = deepest;
  for (int i = start + 1; i < deepest; ++i) {
    if (z[i] < bottomZ) {
      p.bottomStart = i;
      break;
    }
  }
  for (int i = end; i > deepest; --i) {
    if (z[i] < bottomZ) {
      p.bottomEnd = i;
      break;
    }
  }
  p.descentDuration = static_cast<float>(p.bottomStart - start) * secPerSample;
  p.bottomDuration = static_cast<float>(p.bottomEnd - p.bottomStart) * secPerSample;
  p.ascentDuration = static_cast<float>(end - p.bottomEnd) * secPerSample;
  // A phase of no duration has no rate (0 / 0 would say so too, but only
  // when its depths are equal).
  p.descentRate = p.descentDuration > 0.0f
                      ? (z[start] - z[p.bottomStart]) / p.descentDuration
                      : kNotANumber;
  p.ascentRate =
      p.ascentDuration > 0.0f ? (z[end] - z[p.bottomEnd]) / p.ascentDuration : kNotANumber;

  auto meanPitch = [pitch](int from, int to) {  // samples from ... to
    if (pitch == nullptr || to < from) return kNotANumber;
    double sum = 0.0;  // degrees
    for (int i = from; i <= to; ++i) sum += pitch[i];
    return static_cast<float>(sum / (to - from + 1));
  };
  p.descentPitch = meanPitch(start, p.bottomStart - 1);
  p.ascentPitch = meanPitch(p.bottomEnd + 1, end);
  return p;
}
