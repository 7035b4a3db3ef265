// Georeferencing of track 1: tying the dead-reckoned track to the position
// fixes (whole-track shift, stepwise spreading of the error between fixes with
// a one-level undo, limited drift toward the fixes, a fixed-window fit), the
// mean track-to-fix distance, and the georeferenced outputs.
//
// Positions are metres, x east and y north of the origin fix; only x and y of
// track 1 are moved, never z. Fix samples outside the track are skipped.

#include <cmath>
#include <cstdio>

#include "Fixes.h"
#include "SessionSettings.h"
#include "SafeFile.h"
#include "Track.h"
#include "constants.h"
#include "timeConvert.h"
#include "Session.h"

namespace {

// Samples of track 1 that the georeferencing may touch.
int usableSamples(const Session& wp) {
  if (wp.data.track == nullptr || wp.data.track->x == nullptr || wp.data.track->y == nullptr) return 0;
  return wp.data.nSamples < wp.data.track->sampleCount ? wp.data.nSamples : wp.data.track->sampleCount;
}

bool fixInside(const Fixes& f, int i, int n) {
  return f.fixSample[i] >= 0 && f.fixSample[i] < n;
}

// True when there is a track and at least one fix inside it (each fix
// outside it is reported once); otherwise the step is refused with "NO FIXES".
bool haveFixesInTrack(const Session& wp) {
  const int n = usableSamples(wp);
  const Fixes* f = wp.georef.fixes;
  bool any = false;
  if (n >= 2 && f != nullptr && f->fixSample != nullptr && f->fixEast != nullptr &&
      f->fixNorth != nullptr) {
    for (int i = 0; i < f->fixCount; ++i) {
      if (fixInside(*f, i, n)) {
        any = true;
      } else {
        fprintf(stderr, "FIX %d OUTSIDE TRACK\n", i);
      }
    }
  }
  if (!any) fputs("NO FIXES\n", stderr);
  return any;
}

// Clock time of s seconds since tag-on as "hh:mm:ss" from the decimal tag-on
// hours (single precision, each field truncated).
void formatHMS(float tagOnHours, float seconds, char* out, int size) {
  const float hours = tagOnHours + seconds / 3600.0f;
  const int h = static_cast<int>(hours);
  const int m = static_cast<int>((hours - static_cast<float>(h)) * 60.0f);
  const int s = static_cast<int>(((hours - static_cast<float>(h)) * 60.0f - static_cast<float>(m)) * 60.0f);
  snprintf(out, static_cast<size_t>(size), "%02i:%02i:%02i", h, m, s);
}

// The fixed-window fit's sample windows (before the 0.75 scale).
constexpr int kFitWindowCount = 10;
constexpr int kFitWindows[kFitWindowCount][2] = {
    {6724, 6892}, {7338, 7472}, {8011, 8170}, {8600, 8733}, {9214, 9412},
    {9773, 9899}, {10335, 10469}, {10704, 10880}, {11580, 11768}, {12209, 12342}};

constexpr float kMaxDriftPerSample = 0.03f;  // m per sample toward a fix

}  // namespace

void Session::moveNextFix(int step) {
  if (georef.fixes == nullptr || georef.fixes->fixCount <= 0 || georef.fixes->fixSample == nullptr) {
    fputs("NO FIXES\n", stderr);
    return;
  }
  georef.currentFix += step;
  if (georef.currentFix > georef.fixes->fixCount - 1) georef.currentFix = georef.fixes->fixCount - 1;
  if (georef.currentFix < 0) georef.currentFix = 0;
  // The cursor stays where stepping can reach: [20, nSamples - 20].
  int c = georef.fixes->fixSample[georef.currentFix];
  const int hi = data.nSamples - 20;
  if (c > hi) c = hi;
  if (c < 20) c = 20;
  playback.cursor = c;
}

void Session::toggleGeoref() {
  if (!haveFixesInTrack(*this)) return;
  const int n = usableSamples(*this);
  georef.showFixes = !georef.showFixes;
  // Fix 0, or the first fix inside the track when fix 0 lies outside it.
  int first = 0;
  while (!fixInside(*georef.fixes, first, n)) ++first;
  const int s = georef.fixes->fixSample[first];
  const float dE = static_cast<float>(georef.fixes->fixEast[first] - data.track->x[s]);
  const float dN = static_cast<float>(georef.fixes->fixNorth[first] - data.track->y[s]);
  if (gui->track.georefShiftPending) {
    for (int i = 0; i < n; ++i) {
      data.track->x[i] += dE;
      data.track->y[i] += dN;
    }
    gui->track.georefShiftPending = false;
  }
  data.track->makeTrackBox(0, n);
}

void Session::adjustForward() {
  if (!haveFixesInTrack(*this)) return;
  const int n = usableSamples(*this);
  if (georef.currentFix < 0) georef.currentFix = 0;
  if (georef.currentFix > georef.fixes->fixCount - 1) georef.currentFix = georef.fixes->fixCount - 1;
  const int k = georef.currentFix;
  if (!fixInside(*georef.fixes, k, n)) {
    // Reported above; the step goes on to the next fix.
    moveNextFix(+1);
    return;
  }
  const int e = georef.fixes->fixSample[k];
  if (!gui->track.georefShiftPending && e == georef.adjustStart && k == georef.fixes->fixCount - 1) {
    // The last fix is reached: there is no next one to aim at. The track and
    // the undo copies stay as they are.
    fprintf(stderr, "NO FIX AFTER FIX %d: THE LAST FIX IS REACHED\n", k);
    return;
  }
  if (!gui->track.georefShiftPending && e < georef.adjustStart) {
    // The fix lies before the last fix reached (after a second undo): moving
    // everything from it on would undo the fixes between; go on instead.
    fprintf(stderr, "FIX %d AT SAMPLE %d IS NOT AFTER SAMPLE %d; ON TO THE NEXT FIX\n", k, e,
            georef.adjustStart);
    moveNextFix(+1);
    return;
  }
  float* x = data.track->x;
  float* y = data.track->y;
  const float dE = static_cast<float>(georef.fixes->fixEast[k] - x[e]);
  const float dN = static_cast<float>(georef.fixes->fixNorth[k] - y[e]);
  fprintf(stderr, "DX  DY %g %g\n", dE, dN);

  // Undo state: the track as it is now.
  if (georef.undoX == nullptr || georef.undoY == nullptr || georef.undoSize < n) allocTrackMem(n);
  for (int i = 0; i < n; ++i) {
    georef.undoX[i] = x[i];
    georef.undoY[i] = y[i];
  }
  georef.prevAdjustStart = georef.adjustStart;
  georef.undoValid = true;

  if (gui->track.georefShiftPending) {
    // First step: the whole track moves onto the fix.
    for (int i = 0; i < n; ++i) {
      x[i] += dE;
      y[i] += dN;
    }
    gui->track.georefShiftPending = false;
  } else {
    // Spread the error linearly from the last fix reached (which stays put) to
    // this fix; everything from this fix on moves by the full error.
    const int s = georef.adjustStart;  // at or below e (tested above)
    const int t = static_cast<int>(static_cast<double>(e - s) * data.smoothFactor / 5.0);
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
  WFrameFromEuler();
  georef.adjustStart = e;
  playback.cursor = e;
  moveNextFix(+1);
}

void Session::undoLastAdjustment() {
  if (!georef.undoValid || georef.undoX == nullptr || georef.undoY == nullptr || data.track == nullptr) {
    fputs("NOTHING TO UNDO\n", stderr);
    return;
  }
  int n = usableSamples(*this);
  if (n > georef.undoSize) n = georef.undoSize;
  for (int i = 0; i < n; ++i) {
    data.track->x[i] = georef.undoX[i];
    data.track->y[i] = georef.undoY[i];
  }
  moveNextFix(-1);
  georef.adjustStart = georef.prevAdjustStart;
  WFrameFromEuler();
}

void Session::allocTrackMem(int n) {
  delete[] georef.undoX;
  delete[] georef.undoY;
  georef.undoX = nullptr;
  georef.undoY = nullptr;
  georef.undoSize = 0;
  georef.undoValid = false;
  if (n <= 0) return;
  georef.undoX = new float[n]();
  georef.undoY = new float[n]();
  georef.undoSize = n;
}

void Session::driftToFixes() {
  if (!haveFixesInTrack(*this)) return;
  const int n = usableSamples(*this);
  float* x = data.track->x;
  float* y = data.track->y;
  const float* z = data.track->z;
  fputs("FUDGE 1\n", stderr);
  fprintf(stderr, "DEPTH 0 %g\n", z[1]);

  int f = 0;                      // first sample of the next stretch
  float offE = 0.0f, offN = 0.0f;  // offset carried from the earlier stretches, m
  float total = 0.0f;             // sum of the drift lengths, m
  for (int step = 0; step < georef.fixes->fixCount - 1; ++step) {
    // The first fix after f (fixes outside the track skipped); the loader
    // keeps the fixes in time order, so this is the next one in time.
    int i = 0;
    while (i < georef.fixes->fixCount &&
           !(georef.fixes->fixSample[i] > f && fixInside(*georef.fixes, i, n))) {
      ++i;
    }
    if (i >= georef.fixes->fixCount) {
      fprintf(stderr, "NO FIX AFTER SAMPLE %d\n", f);
      break;
    }
    const int e = georef.fixes->fixSample[i];
    fprintf(stderr, "NEXT FIX %d ", i);
    const float u = static_cast<float>(georef.fixes->fixEast[i] - x[e]) - offE;
    const float w = static_cast<float>(georef.fixes->fixNorth[i] - y[e]) - offN;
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
  const int lastSample = georef.fixes->fixSample[georef.fixes->fixCount - 1];
  if (lastSample > 0) {
    fprintf(stderr, "AVERAGE ADJUSTMENT %g\n", total / static_cast<float>(lastSample));
  } else {
    fputs("AVERAGE ADJUSTMENT: NO STRETCH BEFORE THE LAST FIX\n", stderr);
  }
  fprintf(stderr, "DEPTH 1 %g\n", z[1]);
  testPtrackError();
  fprintf(stderr, "DEPTH 2 %g\n", z[1]);
  data.track->makeTrackBox(0, n);
  fprintf(stderr, "DEPTH 2 %g\n", z[1]);
}

void Session::fit_197a() {
  if (!haveFixesInTrack(*this)) return;
  const int n = usableSamples(*this);
  float* x = data.track->x;
  float* y = data.track->y;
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
    for (int i = 0; i < georef.fixes->fixCount; ++i) {
      const int s = georef.fixes->fixSample[i];
      if (s > lo[p] && s < hi[p]) {
        ++c;
        sumE += static_cast<float>(georef.fixes->fixEast[i] - x[s]);
        sumN += static_cast<float>(georef.fixes->fixNorth[i] - y[s]);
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
  data.track->makeTrackBox(0, n);
}

float Session::testPtrackError() {
  const int n = usableSamples(*this);
  float sum = 0.0f;
  int count = 0;
  if (georef.fixes != nullptr && georef.fixes->fixSample != nullptr) {
    for (int i = 0; i < georef.fixes->fixCount; ++i) {
      if (!fixInside(*georef.fixes, i, n)) continue;
      const int s = georef.fixes->fixSample[i];
      const float dE = static_cast<float>(georef.fixes->fixEast[i] - data.track->x[s]);
      const float dN = static_cast<float>(georef.fixes->fixNorth[i] - data.track->y[s]);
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

void Session::printGeoLatLon(float step) {
  if (!(step >= 1.0f)) {
    fprintf(stderr, "EXPORT STEP BELOW 1: %g\n", step);
    return;
  }
  const int n = usableSamples(*this);
  if (n == 0 || georef.fixes == nullptr || data.track->z == nullptr) return;
  // Metres per degree of longitude at the origin latitude.
  const double c = std::cos(georef.fixes->originNorth * kPi / 180.0);
  SafeFile file("geoTimeLatLon.csv");
  FILE* out = file.stream();
  fputs("time, LAT, LON, Dep  \n", out);
  if (outputs.stream() == nullptr) fputs("NO SAMPLE FILE OPEN: export times not written there\n", stderr);
  const float secPerSample = gui->record.secPerSample;
  for (int i = 0; i < n - 20; i = static_cast<int>(static_cast<float>(i) + step)) {
    int h = 0, m = 0, s = 0;
    timeConvert::clockParts(static_cast<float>(timeConvert::secondsOf(data.tagOnH, data.tagOnM, data.tagOnS)) +
                                static_cast<float>(i) * secPerSample,
                            h, m, s);
    fprintf(out, "%d:%d:%d,  ", h, m, s);
    if (outputs.stream() != nullptr) printTime(outputs.stream(), static_cast<int>(static_cast<float>(i) * secPerSample), true);
    const double lat = georef.fixes->originNorth + data.track->y[i] / kMetresPerDegreeLat;
    const double lon = georef.fixes->originEast + data.track->x[i] / (c * kMetresPerDegreeLat);
    fprintf(out, "%lf, %lf, %5.2f \n", lat, lon, data.track->z[i]);
  }
  if (outputs.stream() != nullptr) endRecord(outputs.stream());  // the time cells on the disk, or their failure named
  file.commit();
}

void Session::writeGeorefPoints() {
  fputs("GEOREF \n", stderr);
  const int n = usableSamples(*this);
  if (n == 0 || georef.fixes == nullptr || data.track->z == nullptr) return;
  SafeFile file("Georef.txt");
  FILE* out = file.stream();
  fputs("Tsec \tHMS \tUTM_E \tUTM_N \tDepth \n", out);
  const MarkerList& markers = annotations.markers(1);
  for (int j = 0; j < markers.count(); ++j) {
    const int s = markers.sample[j];
    if (s < 0 || s >= n) {
      fprintf(stderr, "MARKER OUTSIDE TRACK %d\n", j);
      continue;
    }
    const float tsec = static_cast<float>(s) * gui->record.secPerSample;
    char hms[32];
    formatHMS(gui->record.tagOnHours, tsec, hms, sizeof hms);
    fprintf(out, "%f \t%s ", tsec, hms);
    fprintf(out, "\t%lf \t%lf \t%f\n", georef.fixes->originEast + data.track->x[s],
            georef.fixes->originNorth + data.track->y[s], data.track->z[s]);
  }
  file.commit();
}

void Session::writeGeorefPoint() {
  if (outputs.stream() == nullptr) {
    fputs("NO SAMPLE FILE OPEN: position not written\n", stderr);
    return;
  }
  const int n = usableSamples(*this);
  if (playback.cursor < 0 || playback.cursor >= n) return;
  char hms[32];
  formatHMS(gui->record.tagOnHours, static_cast<float>(playback.cursor) * gui->record.secPerSample, hms, sizeof hms);
  // North first, local metres from the origin fix.
  fprintf(outputs.stream(), "%s ", hms);
  fprintf(outputs.stream(), "\t%lf \t%lf\n", data.track->y[playback.cursor], data.track->x[playback.cursor]);
  endRecord(outputs.stream());  // on the disk now, or its failure named now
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
