#include "diveClasses.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "RecordSettings.h"
#include "SafeFile.h"
#include "constants.h"
#include "timeConvert.h"

namespace {

// Farther than this (samples) from the set point, a dive cannot be the example.
constexpr int kExampleReach = 1000;
// Distances at and above this value are not taken by the first search of the
// ranking (they come from dives of very different lengths).
constexpr float kFarDistance = 10000.0f;
// Weight of pitch, roll and heading rate against depth in a ranking.
constexpr float kAngleWeight = 0.05f;

}  // namespace

// Detection: the dives of the rule from sample 2 on. A dive starts at the
// sample before its first sample below the surface level and ends at the
// first sample after it at the surface level or above (or not a number). A
// dive still under way at the last sample ends at that sample
// (lastDiveUnderWay()), so every stored dive has an end inside the track; its
// deepest sample may then be its end. Dives shorter than the rule's shortest
// dive are left out. Once the list is full, later dives are not recorded.
diveClasses::diveClasses(DiveSelection* sel, const RecordSettings* rec, int n, float* heading,
                         float* pitch, float* roll, float* z, float* headingRate,
                         const DiveRule& diveRule)
    : nSamples(n),
      rule(diveRule),
      headingSeries(heading),
      pitchSeries(pitch),
      rollSeries(roll),
      zSeries(z),
      dazimSeries(headingRate),
      selection(sel),
      record(rec) {
  sortPosition = 0;
  selection->selectedClass = 0;

  if (zSeries != nullptr) {
    for (DiveRun run = rule.next(zSeries, 2, nSamples); run.found();
         run = rule.next(zSeries, run.last + 2, nSamples)) {
      const int start = run.first - 1;
      const int end = run.underWay ? nSamples - 1 : run.last + 1;
      if (!rule.longEnough(start, end, record != nullptr ? record->secPerSample : 0.0f)) {
        ++leftOut;
        continue;
      }
      if (diveCount == MAX_DIVES) break;  // list full
      int deepest = run.first;  // first of equal minima
      for (int i = run.first + 1; i <= run.last; ++i)
        if (zSeries[i] < zSeries[deepest]) deepest = i;
      diveStart[diveCount] = start;
      diveEnd[diveCount] = end;
      diveDeepest[diveCount] = deepest;
      ++diveCount;
    }
  }
  if (rule.settings().minDuration > 0.0f)
    std::fprintf(stderr, "DIVES : %d found, %d shorter than %g s left out\n", diveCount, leftOut,
                 static_cast<double>(rule.settings().minDuration));

  for (int k = 0; k < diveCount; ++k) {
    selection->classDistance[k] = -0.5f * zSeries[diveDeepest[k]];  // m, half the dive's depth
    selection->classSelected[k] = false;
    sortedDive[k] = k;
  }
  selection->classCount = diveCount;
}

int diveClasses::inDive(int sample, int& start, int& end, float& depth) {
  start = -1;
  end = -1;
  depth = -1.0f;
  int found = -1;
  for (int k = 0; k < diveCount; ++k) {
    // The end of a finished dive is a surface sample (or not a number); the
    // end of a dive still under way at the last sample is below the surface
    // level (and may be its deepest).
    const bool endInside = rule.belowSurface(zSeries[diveEnd[k]]);
    if (diveStart[k] < sample && (sample < diveEnd[k] || (endInside && sample == diveEnd[k])))
      found = k;
  }
  if (found >= 0) {
    start = diveStart[found];
    end = diveEnd[found];
    depth = zSeries[diveDeepest[found]];
  }
  return found;
}

void diveClasses::getDive(int dive, int& start, int& end, int& nextStart, float& depth) {
  if (dive < 0 || dive >= diveCount) {
    start = -1;
    end = -1;
    nextStart = 0;
    depth = -1.0f;
    return;
  }
  start = diveStart[dive];
  end = diveEnd[dive];
  nextStart = dive + 1 < diveCount ? diveStart[dive + 1] : 0;
  depth = zSeries[diveDeepest[dive]];
}

// Steps by step positions through the ranking, wrapping forward from the last
// position to 0 and stopping at 0 going back. With no dives there is nowhere
// to go: the position stays and the result is -1.
int diveClasses::getNextSorted(int step) {
  if (diveCount <= 0) return -1;
  int position = (sortPosition + step) % diveCount;
  if (position < 0) position = 0;
  sortPosition = position;
  selection->selectedClass = position;
  return diveStart[sortedDive[position]];
}

void diveClasses::setExample(int sample) {
  rankAgainst(ExampleKind::Whole, sample);
}

void diveClasses::setExampleStart(int sample) {
  rankAgainst(ExampleKind::Start, sample);
}

void diveClasses::setExampleEnd(int sample) {
  std::fprintf(stderr, "SET END DIVE EXAMPLE \n");
  rankAgainst(ExampleKind::End, sample);
}

int diveClasses::nearestDive(int sample, bool byEnd) const {
  int best = -1;
  int bestGap = kExampleReach;  // samples; a dive must be strictly closer
  for (int k = 0; k < diveCount; ++k) {
    const int gap = std::abs((byEnd ? diveEnd[k] : diveStart[k]) - sample);
    if (gap < bestGap) {
      bestGap = gap;
      best = k;
    }
  }
  return best;
}

float diveClasses::seriesDistance(ExampleKind kind, float* series, int e, int j, int t) {
  if (series == nullptr) return 0.0f;
  switch (kind) {
    case ExampleKind::Whole:
      return compareDives(series, e, j);
    case ExampleKind::Start: {
      const int length = t - diveStart[e];
      return compareSection(series, diveStart[e], diveStart[j], length);
    }
    case ExampleKind::End: {
      const int length = diveEnd[e] - t;
      return compareSection(series, t, diveEnd[j] - length, length);
    }
  }
  return 0.0f;
}

// Ranks every dive by its distance to the example dive near sample t. With no
// dive within reach of t the current ranking is kept.
void diveClasses::rankAgainst(ExampleKind kind, int t) {
  const int e = nearestDive(t, kind == ExampleKind::End);
  std::fprintf(stderr, kind == ExampleKind::Whole ? "Set Example %d %d\n" : "Example %d %d\n", t, e);
  if (e < 0) return;

  if (selection->useDepth) std::fprintf(stderr, "DEPTH\n");
  if (selection->usePitch) std::fprintf(stderr, "PITCH\n");
  if (selection->useRoll) std::fprintf(stderr, "ROLL\n");
  if (selection->useDAzim) std::fprintf(stderr, "DAZIM\n");

  for (int j = 0; j < diveCount; ++j) {
    diveDistance[j] = 0.0f;
    if (j == e) continue;
    float depthTerm = 0.0f;  // m
    float angleTerm = 0.0f;  // deg and deg/s
    if (selection->useDepth) depthTerm = seriesDistance(kind, zSeries, e, j, t);
    if (selection->usePitch) angleTerm += seriesDistance(kind, pitchSeries, e, j, t);
    if (selection->useRoll) angleTerm += seriesDistance(kind, rollSeries, e, j, t);
    if (selection->useDAzim) angleTerm += seriesDistance(kind, dazimSeries, e, j, t);
    diveDistance[j] = depthTerm + kAngleWeight * angleTerm;
  }

  sortDist();

  sortPosition = 0;
  selection->selectedClass = 0;
  for (int k = 0; k < MAX_DIVES; ++k) selection->classSelected[k] = false;
  selection->classSelected[0] = true;
}

// Dive b is resampled onto dive a's length; the mean absolute difference is
// divided by f^2, f = 1 - |La - Lb| / (La + Lb), so that dives of very
// different lengths come out far apart.
float diveClasses::compareDives(float* x, int a, int b) {
  const int la = diveEnd[a] - diveStart[a];  // samples
  const int lb = diveEnd[b] - diveStart[b];  // samples
  if (la <= 0 || lb <= 0) return 0.0f;
  const float r = static_cast<float>(lb) / static_cast<float>(la);
  float sum = 0.0f;
  for (int k = 0; k < la; ++k) {
    const int kb = static_cast<int>(static_cast<float>(k) * r + 0.49f);
    sum += std::fabs(x[diveStart[a] + k] - x[diveStart[b] + kb]);
  }
  const float f = 1.0f - static_cast<float>(std::abs(la - lb)) / static_cast<float>(la + lb);
  return sum / (static_cast<float>(la) * f * f);
}

// Samples outside the track stand for the nearest track sample: a section of
// an early or late dive may reach past either end of the record. An empty or
// negative length gives 0.
float diveClasses::compareSection(float* x, int p, int q, int length) {
  if (length <= 0 || nSamples <= 0) return 0.0f;
  auto at = [this, x](int i) {
    if (i < 0) i = 0;
    if (i >= nSamples) i = nSamples - 1;
    return x[i];
  };
  float sum = 0.0f;
  for (int k = 0; k < length; ++k) sum += std::fabs(at(p + k) - at(q + k));
  return sum / static_cast<float>(length + 1);
}

// Selection sort by ascending distance; of equal minima the first wins.
// Positions holding only distances of 10000 and more are ordered among
// themselves the same way.
void diveClasses::sortDist() {
  for (int k = 0; k < diveCount; ++k) sortedDive[k] = k;
  for (int i = 0; i < diveCount - 1; ++i) {
    int found = -1;
    float smallest = kFarDistance;
    for (int j = i; j < diveCount; ++j) {
      if (diveDistance[j] < smallest) {
        smallest = diveDistance[j];
        found = j;
      }
    }
    if (found < 0) {
      found = i;
      smallest = diveDistance[i];
      for (int j = i + 1; j < diveCount; ++j) {
        if (diveDistance[j] < smallest) {
          smallest = diveDistance[j];
          found = j;
        }
      }
    }
    const float d = diveDistance[i];
    diveDistance[i] = diveDistance[found];
    diveDistance[found] = d;
    const int s = sortedDive[i];
    sortedDive[i] = sortedDive[found];
    sortedDive[found] = s;
  }
  std::fprintf(stderr, "\n");
  for (int k = 0; k < diveCount; ++k) selection->classDistance[k] = diveDistance[k];
}

// One line per dive: number, clock time and decimal hours of the start, start
// and end in s since tag-on, duration (s), depth (m, negative) and the surface
// time before the next dive (s; the last dive has none, so its line ends
// after the depth).
void diveClasses::saveDives(const char* fileName) {
  SafeFile file(fileName);
  FILE* out = file.stream();
  std::fprintf(stderr, "SAVE DIVES\n");
  std::fprintf(out, "D \tToD \tdecHrs \tstart \tend \tTdown \tdepth \tTup\n");
  const float dt = record->secPerSample;  // s per sample
  for (int i = 0; i < diveCount; ++i) {
    std::fprintf(out, "%d", i + 1);
    const float hours = static_cast<float>(diveStart[i]) * dt / 3600.0f + record->tagOnHours;  // h
    // The clock cell from whole seconds, as the sample file and the dive
    // statistics table give the same start (decimal hours would lose a
    // second to rounding); the hour wraps after 23.
    const int startSec = static_cast<int>(static_cast<float>(diveStart[i]) * dt);  // s since tag-on
    int h = 0, m = 0, s = 0;
    timeConvert::clockParts(static_cast<double>(record->tagOnSec) + startSec, h, m, s);
    std::fprintf(out, "\t%d:%d:%d ", h % 24, m, s);
    std::fprintf(out, "\t%2.5f \t%3.2f \t%3.2f ", hours, static_cast<float>(diveStart[i]) * dt,
                 static_cast<float>(diveEnd[i]) * dt);
    std::fprintf(out, "\t%3.2f ", static_cast<float>(diveEnd[i] - diveStart[i]) * dt);
    std::fprintf(out, "\t%3.2f ", zSeries[diveDeepest[i]]);
    if (i + 1 < diveCount)
      std::fprintf(out, "\t%3.2f ", static_cast<float>(diveStart[i + 1] - diveEnd[i]) * dt);
    std::fprintf(out, "\n");
  }
  file.commit();
}

// The dives flagged in the ranking, by ranked position (counted from 1).
void diveClasses::saveStats(FILE* file) {
  std::fprintf(stderr, "SAVE STATS\n");
  if (file == nullptr) return;
  std::fprintf(file, "D \tdecHrs \tstart \tend \tdur \tdepth \n");
  const float dt = record->secPerSample;  // s per sample
  for (int i = 0; i < diveCount; ++i) {
    if (!selection->classSelected[i]) continue;
    const int k = sortedDive[i];
    std::fprintf(file, "%d \t%2.5f \t%3.2f \t%3.2f ", i + 1,
                 record->tagOnHours + static_cast<float>(diveStart[k]) * dt / 3600.0f,
                 static_cast<float>(diveStart[k]) * dt, static_cast<float>(diveEnd[k]) * dt);
    std::fprintf(file, "\t%3.2f ", static_cast<float>(diveEnd[k] - diveStart[k]) * dt);
    std::fprintf(file, "\t%3.2f ", zSeries[diveDeepest[k]]);
    std::fprintf(file, "\n");
    std::fprintf(stderr, "\n");
  }
}

// Forward acceleration expected at the sample's pitch, from a drag term a and
// a thrust measure b (m/s^2).
float diveClasses::getAheadAccel(int sample, float a, float b) {
  if (pitchSeries == nullptr || sample < 0 || sample >= nSamples) return 0.0f;
  const double p = pitchSeries[sample] * kRadPerDeg;
  return static_cast<float>(std::sin(p) * (0.4 * std::cos(p + 40.0 * kRadPerDeg) + a) +
                            std::cos(p) * (0.04 * b + 0.1));
}

// Solves for the acceleration x (m/s^2) along the body that, added to gravity,
// gives the measured magnitude 0.04 x + 9.8; angle (rad) is the tilt of the
// total acceleration from gravity.
float diveClasses::getWaccel(int sample, float x, float& angle) {
  angle = 0.0f;
  if (pitchSeries == nullptr || sample < 0 || sample >= nSamples) return x;
  const double theta = (pitchSeries[sample] + 90.0) * kRadPerDeg;
  const double d = 0.04 * x + 9.8;
  const double c = 2.0 * d * std::cos(theta);
  const double e = c * c - 4.0 * (d * d - 96.04);
  if (e > 0.00001) x = static_cast<float>((c - std::sqrt(e)) / 2.0);
  angle = static_cast<float>(std::asin(std::sin(theta) * x / 9.8));
  return x;
}

// Climb of the sample (m per sample) less the smallest one-step change in the
// following window; 0 when the animal is not steeply nose-up (pitch > -40 deg)
// throughout the window.
float diveClasses::differenceUp(int sample, int n) {
  if (zSeries == nullptr || pitchSeries == nullptr || sample < 1 || sample >= nSamples) return 0.0f;
  float smallest = 100.0f;  // m per sample
  for (int k = sample + 2; k <= sample + n - 1 && k < nSamples; ++k) {
    if (pitchSeries[k] > -40.0f) return 0.0f;
    const float change = zSeries[k] - zSeries[k - 1];
    if (change < smallest) smallest = change;
  }
  return (zSeries[sample] - zSeries[sample - 1]) - smallest;
}

namespace {

// The three lunge tables, written together; each replaces its earlier file
// only when it is complete.
struct LungeFiles {
  SafeFile accFile{"Lunges_Acc.txt"};
  SafeFile depFile{"Lunges_Dep.txt"};
  SafeFile pitFile{"Lunges_Pit.txt"};
  FILE* acc = accFile.stream();
  FILE* dep = depFile.stream();
  FILE* pit = pitFile.stream();
  void each(const char* text) const {
    std::fputs(text, acc);
    std::fputs(text, dep);
    std::fputs(text, pit);
  }
  // Closing row: the time of each window cell relative to the peak (s).
  void timeRow(int half, float dt) const {
    for (int j = -half; j <= half; ++j) {
      std::fprintf(acc, "\t%f ", j * dt);
      std::fprintf(dep, "\t%f ", j * dt);
      std::fprintf(pit, "\t%f ", j * dt);
    }
    each("\n");
  }
  void commit() {
    accFile.commit();
    depFile.commit();
    pitFile.commit();
  }
};

// Largest 0.04 x acceleration over samples first ... last - 1 (the first of
// equal values); returns its sample, or -1 when no value exceeds -5.
int accelerationPeak(const float* acceleration, int first, int last, float& peak) {
  peak = -5.0f;
  int sample = -1;
  for (int j = first; j < last; ++j) {
    const float v = 0.04f * acceleration[j];
    if (v > peak) {
      peak = v;
      sample = j;
    }
  }
  return sample;
}

}  // namespace

// Peaks of 0.04 x acceleration between the deepest sample of each dive and 80
// samples before its end; a peak above 1.1 is a lunge, its time (s since
// tag-on) goes into times (room for one per dive). Steep lunges get a row of
// 31 cells around the peak in each file.
void diveClasses::findUpLunges(float* acceleration, float* times, int& count) {
  count = 0;
  LungeFiles files;
  std::fprintf(stderr, "UP LUNGES \n");
  const float dt = record->secPerSample;  // s per sample
  constexpr int kHalf = 15;            // samples either side of the peak
  for (int d = 0; d < diveCount; ++d) {
    float peak = 0.0f;
    const int peakSample = accelerationPeak(acceleration, diveDeepest[d], diveEnd[d] - 80, peak);
    if (peakSample < 0 || peak <= 1.1f) continue;
    times[count++] = static_cast<float>(peakSample) * dt;
    if (peakSample - kHalf < 1 || peakSample + kHalf + 1 >= nSamples) continue;  // window off the track
    if (pitchSeries[peakSample - 10] < -40.0f) {
      for (int j = peakSample - kHalf; j <= peakSample + kHalf; ++j) {
        float angle = 0.0f;  // rad
        const float w = getWaccel(j, acceleration[j], angle);
        const double climb = -pitchSeries[j] * kRadPerDeg - angle;  // rad
        std::fprintf(files.dep, "\t%f ", (zSeries[j + 1] - zSeries[j - 1]) / (2.0 * dt * std::sin(climb)));
        std::fprintf(files.pit, "\t%f ", -pitchSeries[j] - angle);
        std::fprintf(files.acc, "\t%f ", w);
      }
      files.each("\n");
    }
  }
  files.timeRow(kHalf, dt);
  files.commit();
}

// As findUpLunges with a threshold of 1.5 and 40 samples either side; every
// lunge gets a line starting with its time (s), with the 81 cells when the
// animal is nose-up by 45 deg or more throughout the window.
void diveClasses::findUpLungesHR_C(float* acceleration) {
  LungeFiles files;
  std::fprintf(stderr, "UP LUNGES : %d\n", diveCount);
  const float dt = record->secPerSample;  // s per sample
  constexpr int kHalf = 40;            // samples either side of the peak
  for (int d = 0; d < diveCount; ++d) {
    float peak = 0.0f;
    const int peakSample = accelerationPeak(acceleration, diveDeepest[d], diveEnd[d] - 80, peak);
    if (peakSample < 0 || peak <= 1.5f) continue;
    const float time = static_cast<float>(peakSample) * dt;  // s since tag-on
    std::fprintf(stderr, "Uplunge Dive %g %g  Acc \n", time, peak);
    char cell[32];
    std::snprintf(cell, sizeof cell, "%5.1f ", time);
    files.each(cell);
    bool steep = peakSample - kHalf >= 1 && peakSample + kHalf + 1 < nSamples;
    for (int j = peakSample - kHalf; steep && j <= peakSample + kHalf; ++j)
      if (pitchSeries[j] > -45.0f) steep = false;
    if (steep) {
      for (int j = peakSample - kHalf; j <= peakSample + kHalf; ++j) {
        float angle = 0.0f;  // rad
        const float w = getWaccel(j, acceleration[j], angle);
        const double a = -pitchSeries[j] * kRadPerDeg - angle;  // rad
        std::fprintf(files.dep, "\t%f ", (zSeries[j + 1] - zSeries[j - 1]) / (2.0 * dt * std::sin(a)));
        std::fprintf(files.pit, "\t%f ", a * kDegPerRad);
        std::fprintf(files.acc, "\t%f ", w);
        if (j == peakSample)
          std::fprintf(stderr, "%d %g %g %g\n", j, -pitchSeries[j], angle, a * kDegPerRad);
      }
    }
    files.each("\n");
  }
  files.timeRow(kHalf, dt);
  files.commit();
}
