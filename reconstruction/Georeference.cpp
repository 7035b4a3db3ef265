#include "Georeference.h"

#include <cmath>
#include <cstdio>

#include "Track.h"

namespace {

// The fixed-window fit's sample windows (before the 0.75 scale).
constexpr int kFitWindowCount = 10;
// clang-format off
constexpr int kFitWindows[kFitWindowCount][2] = {
    {6724, 6892}, {7338, 7472}, {8011, 8170}, {8600, 8733}, {9214, 9412},
    {9773, 9899}, {10335, 10469}, {10704, 10880}, {11580, 11768}, {12209, 12342}};
// clang-format on

constexpr float kMaxDriftPerSample = 0.03f;  // m per sample toward a fix

// The cursor stays where stepping can reach: 20 ... nSamples - 20.
constexpr int kCursorMargin = 20;

}  // namespace

int georefSampleCount(const Track* track, int nSamples) {
  if (track == nullptr || track->x == nullptr || track->y == nullptr) return 0;
  return nSamples < track->sampleCount ? nSamples : track->sampleCount;
}

Georeference::Georeference(RecordSettings* record) : fixes_(record) {}

bool Georeference::fixInside(int i, int n) const {
  return fixes_.fixSample[i] >= 0 && fixes_.fixSample[i] < n;
}

bool Georeference::haveFixesInTrack(int n) const {
  bool any = false;
  if (n >= 2 && fixes_.fixSample != nullptr && fixes_.fixEast != nullptr &&
      fixes_.fixNorth != nullptr) {
    for (int i = 0; i < fixes_.fixCount; ++i) {
      if (fixInside(i, n)) {
        any = true;
      } else {
        fprintf(stderr, "FIX %d OUTSIDE TRACK\n", i);
      }
    }
  }
  if (!any) fputs("NO FIXES\n", stderr);
  return any;
}

void Georeference::allocateUndo(int n) {
  std::vector<float>().swap(undoX_);
  std::vector<float>().swap(undoY_);
  undoValid_ = false;
  if (n <= 0) return;
  undoX_.assign(static_cast<size_t>(n), 0.0f);
  undoY_.assign(static_cast<size_t>(n), 0.0f);
}

void Georeference::keepForUndo(const Track& track, int n) {
  if (undoX_.empty() || undoY_.empty() || undoSize() < n) allocateUndo(n);
  for (int i = 0; i < n; ++i) {
    undoX_[i] = track.x[i];
    undoY_[i] = track.y[i];
  }
  prevAdjustStart_ = adjustStart_;
  undoValid_ = true;
}

int Georeference::stepFix(int step, int nSamples) {
  if (fixes_.fixCount <= 0 || fixes_.fixSample == nullptr) {
    fputs("NO FIXES\n", stderr);
    return -1;
  }
  currentFix_ += step;
  if (currentFix_ > fixes_.fixCount - 1) currentFix_ = fixes_.fixCount - 1;
  if (currentFix_ < 0) currentFix_ = 0;
  int c = fixes_.fixSample[currentFix_];
  const int hi = nSamples - kCursorMargin;
  if (c > hi) c = hi;
  if (c < kCursorMargin) c = kCursorMargin;
  return c;
}

GeorefStep Georeference::toggle(Track* track, int nSamples, bool shiftPending) {
  GeorefStep done;
  const int n = georefSampleCount(track, nSamples);
  if (!haveFixesInTrack(n)) return done;
  showFixes_ = !showFixes_;
  // Fix 0, or the first fix inside the track when fix 0 lies outside it.
  int first = 0;
  while (!fixInside(first, n)) ++first;
  const int s = fixes_.fixSample[first];
  const float dE = static_cast<float>(fixes_.fixEast[first] - track->x[s]);
  const float dN = static_cast<float>(fixes_.fixNorth[first] - track->y[s]);
  if (shiftPending) {
    for (int i = 0; i < n; ++i) {
      track->x[i] += dE;
      track->y[i] += dN;
    }
    done.shifted = true;
  }
  track->makeTrackBox(0, n);
  return done;
}

GeorefStep Georeference::adjustForward(Track* track, int nSamples, int smoothFactor,
                                       bool shiftPending) {
  GeorefStep done;
  const int n = georefSampleCount(track, nSamples);
  if (!haveFixesInTrack(n)) return done;
  if (currentFix_ < 0) currentFix_ = 0;
  if (currentFix_ > fixes_.fixCount - 1) currentFix_ = fixes_.fixCount - 1;
  const int k = currentFix_;
  if (!fixInside(k, n)) {
    // Reported above; the step goes on to the next fix.
    done.cursor = stepFix(+1, nSamples);
    return done;
  }
  const int e = fixes_.fixSample[k];
  if (!shiftPending && e == adjustStart_ && k == fixes_.fixCount - 1) {
    // The last fix is reached: there is no next one to aim at. The track and
    // the undo copies stay as they are.
    fprintf(stderr, "NO FIX AFTER FIX %d: THE LAST FIX IS REACHED\n", k);
    return done;
  }
  if (!shiftPending && e < adjustStart_) {
    // The fix lies before the last fix reached (after a second undo): moving
    // everything from it on would undo the fixes between; go on instead.
    fprintf(stderr, "FIX %d AT SAMPLE %d IS NOT AFTER SAMPLE %d; ON TO THE NEXT FIX\n", k, e,
            adjustStart_);
    done.cursor = stepFix(+1, nSamples);
    return done;
  }
  float* x = track->x;
  float* y = track->y;
  const float dE = static_cast<float>(fixes_.fixEast[k] - x[e]);
  const float dN = static_cast<float>(fixes_.fixNorth[k] - y[e]);
  fprintf(stderr, "DX  DY %g %g\n", dE, dN);

  keepForUndo(*track, n);

  if (shiftPending) {
    // First step: the whole track moves onto the fix.
    for (int i = 0; i < n; ++i) {
      x[i] += dE;
      y[i] += dN;
    }
    done.shifted = true;
  } else {
    // Spread the error linearly from the last fix reached (which stays put) to
    // this fix; everything from this fix on moves by the full error.
    const int s = adjustStart_;  // at or below e (tested above)
    const int t = static_cast<int>(static_cast<double>(e - s) * smoothFactor / 5.0);
    if (t > 0) {
      fprintf(stderr, "T vX  vY %d %g %g\n", t, dE / static_cast<float>(t),
              dN / static_cast<float>(t));
    } else {
      fprintf(stderr, "T vX  vY 0 (a stretch of %d samples is too short for a rate)\n", e - s);
    }
    if (e > s) {
      const float stepE = dE / static_cast<float>(e - s);
      const float stepN = dN / static_cast<float>(e - s);
      for (int i = s < 0 ? 0 : s; i < e; ++i) {
        x[i] += static_cast<float>(i - s) * stepE;
        y[i] += static_cast<float>(i - s) * stepN;
      }
    }
    for (int i = e; i < n; ++i) {
      x[i] += dE;
      y[i] += dN;
    }
  }
  done.trackMoved = true;
  adjustStart_ = e;
  // The cursor goes on to the next fix (there are fixes: it always moves).
  done.cursor = stepFix(+1, nSamples);
  return done;
}

GeorefStep Georeference::undoLastAdjustment(Track* track, int nSamples) {
  GeorefStep done;
  if (!undoValid_ || undoX_.empty() || undoY_.empty() || track == nullptr) {
    fputs("NOTHING TO UNDO\n", stderr);
    return done;
  }
  int n = georefSampleCount(track, nSamples);
  if (n > undoSize()) n = undoSize();
  for (int i = 0; i < n; ++i) {
    track->x[i] = undoX_[i];
    track->y[i] = undoY_[i];
  }
  done.cursor = stepFix(-1, nSamples);
  adjustStart_ = prevAdjustStart_;
  done.trackMoved = true;
  return done;
}

void Georeference::driftToFixes(Track* track, int nSamples) const {
  const int n = georefSampleCount(track, nSamples);
  if (!haveFixesInTrack(n)) return;
  float* x = track->x;
  float* y = track->y;
  const float* z = track->z;
  fputs("FUDGE 1\n", stderr);
  fprintf(stderr, "DEPTH 0 %g\n", z[1]);

  int f = 0;                       // first sample of the next stretch
  float offE = 0.0f, offN = 0.0f;  // offset carried from the earlier stretches, m
  float total = 0.0f;              // sum of the drift lengths, m
  for (int step = 0; step < fixes_.fixCount - 1; ++step) {
    // The first fix after f (fixes outside the track skipped); the loader
    // keeps the fixes in time order, so this is the next one in time.
    int i = 0;
    while (i < fixes_.fixCount && !(fixes_.fixSample[i] > f && fixInside(i, n))) ++i;
    if (i >= fixes_.fixCount) {
      fprintf(stderr, "NO FIX AFTER SAMPLE %d\n", f);
      break;
    }
    const int e = fixes_.fixSample[i];
    fprintf(stderr, "NEXT FIX %d ", i);
    const float u = static_cast<float>(fixes_.fixEast[i] - x[e]) - offE;
    const float w = static_cast<float>(fixes_.fixNorth[i] - y[e]) - offN;
    const float d = std::sqrt(u * u + w * w);
    const int len = e - f;
    fprintf(stderr, "%g %d\n", d, len);
    float driftE, driftN;  // m per sample
    if (d / static_cast<float>(len) < kMaxDriftPerSample) {
      driftE = u / static_cast<float>(len);
      driftN = w / static_cast<float>(len);
    } else {
      driftE = u * kMaxDriftPerSample / d;
      driftN = w * kMaxDriftPerSample / d;
    }
    for (int k = f; k < e; ++k) {
      x[k] += offE + static_cast<float>(k - f) * driftE;
      y[k] += offN + static_cast<float>(k - f) * driftN;
    }
    offE += static_cast<float>(len) * driftE;
    offN += static_cast<float>(len) * driftN;
    total += static_cast<float>(len) * std::sqrt(driftE * driftE + driftN * driftN);
    f = e;
  }
  for (int k = f; k < n; ++k) {
    x[k] += offE;
    y[k] += offN;
  }
  // The average over the samples up to the last fix (the latest).
  const int lastSample = fixes_.fixSample[fixes_.fixCount - 1];
  if (lastSample > 0) {
    fprintf(stderr, "AVERAGE ADJUSTMENT %g\n", total / static_cast<float>(lastSample));
  } else {
    fputs("AVERAGE ADJUSTMENT: NO STRETCH BEFORE THE LAST FIX\n", stderr);
  }
  fprintf(stderr, "DEPTH 1 %g\n", z[1]);
  meanError(track, nSamples);
  fprintf(stderr, "DEPTH 2 %g\n", z[1]);
  track->makeTrackBox(0, n);
  fprintf(stderr, "DEPTH 2 %g\n", z[1]);
}

void Georeference::fitWindows(Track* track, int nSamples) const {
  const int n = georefSampleCount(track, nSamples);
  if (!haveFixesInTrack(n)) return;
  float* x = track->x;
  float* y = track->y;
  int lo[kFitWindowCount];
  int hi[kFitWindowCount];
  for (int p = 0; p < kFitWindowCount; ++p) {
    lo[p] = static_cast<int>(0.75 * kFitWindows[p][0]);
    hi[p] = static_cast<int>(0.75 * kFitWindows[p][1]);
  }

  for (int p = 0; p < kFitWindowCount; ++p) {
    if (hi[p] > n - 1) {
      fprintf(stderr, "WINDOW %d PAST TRACK END\n", p);
      continue;
    }
    int c = 0;
    float sumE = 0.0f, sumN = 0.0f;
    for (int i = 0; i < fixes_.fixCount; ++i) {
      const int s = fixes_.fixSample[i];
      if (s > lo[p] && s < hi[p]) {
        ++c;
        sumE += static_cast<float>(fixes_.fixEast[i] - x[s]);
        sumN += static_cast<float>(fixes_.fixNorth[i] - y[s]);
      }
    }
    fprintf(stderr, "%d COUNT %d\n", p, c);
    if (c == 0) continue;  // no mean offset: the window stays where it is
    const float meanE = sumE / static_cast<float>(c);
    const float meanN = sumN / static_cast<float>(c);
    for (int j = lo[p]; j <= hi[p]; ++j) {
      x[j] += meanE;
      y[j] += meanN;
    }
  }

  // Join consecutive windows by straight lines.
  for (int p = 0; p + 1 < kFitWindowCount; ++p) {
    const int s = hi[p];
    const int r = lo[p + 1];
    if (r > n - 1) {
      fprintf(stderr, "GAP %d PAST TRACK END\n", p);
      continue;
    }
    for (int j = s + 1; j <= r; ++j) {
      const float t = static_cast<float>(j - s) / static_cast<float>(r - s);
      x[j] = x[s] * (1.0f - t) + t * x[r];
      y[j] = y[s] * (1.0f - t) + t * y[r];
      fprintf(stderr, "%g ", t);
      if (j % 10 == 9) fputs("\n", stderr);
    }
  }
  fputs("END\n\n", stderr);
  track->makeTrackBox(0, n);
}

float Georeference::meanError(const Track* track, int nSamples) const {
  const int n = georefSampleCount(track, nSamples);
  float sum = 0.0f;
  int count = 0;
  if (fixes_.fixSample != nullptr) {
    for (int i = 0; i < fixes_.fixCount; ++i) {
      if (!fixInside(i, n)) continue;
      const int s = fixes_.fixSample[i];
      const float dE = static_cast<float>(fixes_.fixEast[i] - track->x[s]);
      const float dN = static_cast<float>(fixes_.fixNorth[i] - track->y[s]);
      sum += std::sqrt(dE * dE + dN * dN);
      ++count;
    }
  }
  if (count == 0) {
    fputs("NO FIXES\n", stderr);
    return 0.0f;
  }
  const float mean = sum / static_cast<float>(count);
  fprintf(stderr, "MEAN ERROR %g\n\n", mean);
  return mean;
}

void Track::meanCurrent(Fixes* fixes, int count) {
  if (fixes == nullptr || fixes->fixSample == nullptr || x == nullptr || y == nullptr) return;
  if (count > sampleCount) count = sampleCount;
  float sumE = 0.0f, sumN = 0.0f;
  double sumSamples = 0.0;
  for (int i = 0; i < fixes->fixCount; ++i) {
    const int s = fixes->fixSample[i];
    if (s < 0 || s >= sampleCount) continue;
    sumE += static_cast<float>(fixes->fixEast[i] - x[s]);
    sumN += static_cast<float>(fixes->fixNorth[i] - y[s]);
    sumSamples += s;
  }
  if (!(sumSamples > 0.0)) {
    fputs("NO FIXES\n", stderr);
    return;
  }
  // Drift per sample, m.
  const float driftE = static_cast<float>(sumE / sumSamples);
  const float driftN = static_cast<float>(sumN / sumSamples);
  for (int j = 0; j < count; ++j) {
    x[j] += static_cast<float>(j) * 7.0f * driftE;
    y[j] += static_cast<float>(j) * 7.0f * driftN;
  }
  fprintf(stderr, "Average Drift %g %g\n", driftE, driftN);
}
