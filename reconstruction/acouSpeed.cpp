#include "acouSpeed.h"

#include <cmath>

#include "Track.h"

namespace {
constexpr double kLungeSeconds = 8.0;  // s of speed values the lunge filter compares
constexpr float kLungeStrong = 1.2f;   // m/s, filter maximum of a strong lunge ("LUNGE A")
constexpr float kLungeWeak = 0.8f;     // m/s, filter maximum of a weaker lunge ("LUNGE B")
constexpr int kRecordFirst = 2;        // first value searched for the lunge maximum
constexpr int kRecordLast = 59;        // last value searched for the lunge maximum
constexpr int kRecordSpan = 19;        // values after the maximum searched for the minimum
constexpr int kRecordStop = 30;        // last value searched for the minimum
}  // namespace

void acouSpeed::calcSpeed(int i, float e) {
  if (i < 0 || i >= kAcouSpeedCount) return;
  const long double E = e;
  const float v = static_cast<float>(coefA * E * E + coefB * E + coefC);  // m/s
  if (!std::isfinite(v)) {
    setNoSound(i);
    return;
  }
  speed[i] = v;
  noSound[i] = false;
  if (i % 3 == 0) {
    std::fprintf(stderr, "CcalcSpeed %d %g %g\n", i, static_cast<double>(e),
                 static_cast<double>(speed[i]));
  }
}

void acouSpeed::setNoSound(int i) {
  if (i < 0 || i >= kAcouSpeedCount) return;
  speed[i] = kNoSoundSpeed;
  noSound[i] = true;
  if (i % 3 == 0) std::fprintf(stderr, "CcalcSpeed %d no sound\n", i);
}

bool acouSpeed::hasValue(int i) const {
  return i >= 0 && i < kAcouSpeedCount && !noSound[i] && std::isfinite(speed[i]);
}

float acouSpeed::filter(float t0, float& tLunge) {
  tLunge = t0;
  // A time step of 0 (no sound) or a negative one gives no width; the cast of
  // a huge quotient is kept in range before it becomes an int.
  const double widthD = timeStep > 0.0f ? kLungeSeconds / timeStep : 0.0;
  const int w = widthD < kLungeWindow + 1 ? static_cast<int>(widthD) : kLungeWindow + 1;
  std::fprintf(stderr, "Filter Wid : Time Step%d %g\n", w, static_cast<double>(timeStep));
  if (w < 2 || w > kLungeWindow) return 0.0f;

  // kernel[0] = 1, the rest -1 / (w - 1): a value less the mean of those after it.
  float kernel[kLungeWindow];
  kernel[0] = 1.0f;
  for (int k = 1; k < w; ++k) kernel[k] = -1.0f / static_cast<float>(w - 1);

  float best = 0.0f;  // m/s
  int bestAt = 0;
  for (int r = 0; r <= kLungeWindow - 1 - w; ++r) {
    float s = 0.0f;
    bool heard = true;  // every value of the window has sound under it
    for (int k = 0; k < w; ++k) {
      if (!hasValue(r + k)) heard = false;
      s += kernel[k] * speed[r + k];
    }
    // A window that reaches a stretch without sound (past the end of a sound
    // file) has no filter value.
    if (!heard || !std::isfinite(s)) continue;
    if (s > best) {  // strictly greater: the first of equal maxima stays
      best = s;
      bestAt = r;
    }
  }
  tLunge = t0 + static_cast<float>(bestAt) * timeStep;

  std::fprintf(stderr, "FILTER TIME  %g: MAX  %g ", static_cast<double>(tLunge),
               static_cast<double>(best));
  if (best > kLungeStrong) {
    std::fputs("LUNGE A\n", stderr);
  } else if (best > kLungeWeak) {
    std::fputs("LUNGE B\n", stderr);
  }
  return best;
}

int acouSpeed::recordLunge(FILE* stream, bool log) {
  float maxV = -100.0f;  // m/s
  int m = kRecordFirst;
  bool found = false;
  for (int i = kRecordFirst; i <= kRecordLast; ++i) {
    if (hasValue(i) && speed[i] > maxV) {
      maxV = speed[i];
      m = i;
      found = true;
    }
  }
  if (!found) maxV = kNoSoundSpeed;  // no value with sound: no lunge to measure
  float minV = maxV;  // m/s
  for (int i = m; found && i <= m + kRecordSpan; ++i) {
    if (hasValue(i) && speed[i] < minV) minV = speed[i];
    if (i >= kRecordStop) break;  // the value at m is always looked at
  }
  const float diff = maxV - minV;
  if (log && stream != nullptr) {
    std::fprintf(stream, "\t%3.2f \t%3.2f \t%3.2f", static_cast<double>(maxV),
                 static_cast<double>(minV), static_cast<double>(diff));
  }
  std::fprintf(stderr, "REC LUNGE   %g %g %g\n", static_cast<double>(maxV),
               static_cast<double>(minV), static_cast<double>(diff));
  return m;
}
