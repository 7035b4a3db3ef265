// Further analysis operations of Session on track 1: series helpers
// (smoothing, differentiation, coordinate helpers), turning and side-roll
// statistics of sections and dives, a heading histogram, spatial statistics
// around the markers, a georeferenced attitude table, one feature line per
// dive for the numbered sample file, and a run-length histogram of depth.
//
// Units and frames: x east, y north, z = -depth, metres; heading, pitch and
// roll in degrees; sample indices index track 1. Each table is created anew
// in the working directory; sample-file lines go to the open numbered sample file.
//
// Every scan is held inside the samples that exist (nSamples and the track's
// allocation, whichever is smaller): a scan that would run past the end stops
// at the last sample, and histogram values outside their bins are dropped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "Fixes.h"
#include "Fourier.h"
#include "SessionSettings.h"
#include "Histo.h"
#include "SafeFile.h"
#include "Track.h"
#include "acouSpeed.h"
#include "diveClasses.h"
#include "median.h"
#include "Session.h"

namespace {

// Samples of track 1 that may be read.
int usableSamples(const Session& wp) {
  if (wp.data.track == nullptr) return 0;
  return std::max(0, std::min(wp.data.nSamples, wp.data.track->sampleCount));
}

}  // namespace

void Session::smooth(int k, float* source, float* destination) {
  if (k <= 0 || source == nullptr || destination == nullptr) return;
  const int count = data.wtkRecordCount / k;
  for (int i = 0; i < count; ++i) {
    float sum = 0.0f;  // single precision, as the records are
    for (int j = 0; j < k; ++j) sum += source[k * i + j];
    const float mean = sum / static_cast<float>(k);
    destination[i] = mean;
    // A record far from the group mean (a wrap of an angle) is taken as is.
    const int probe = k * i + 1;
    if (probe < data.wtkRecordCount && std::fabs(source[probe] - mean) > 20.0f) {
      destination[i] = source[probe];
    }
  }
}

void Session::differentiate(float* series, float rate, float*& result) {
  const int n = std::max(0, data.nSamples);
  result = new float[n]();  // ends stay 0; the caller owns the array
  if (series == nullptr) return;
  for (int i = 1; i < n - 1; ++i) {
    const float d = (series[i + 1] - series[i - 1]) * rate / 2.0f;
    result[i] = std::fabs(d) > 20.0f ? 0.0f : d;
  }
}

void Session::projectionSphere(double a, double b, double& first, double& second) {
  // a longitude, b latitude, degrees; metres north and east on a 6378-km sphere.
  const double pi = 3.141592653589793;
  first = b * pi / 180.0 * 6378.0 * 1000.0;
  second = std::cos(b * pi / 180.0) * a * pi / 180.0 * 6378.0 * 1000.0;
}

void Session::LLtoXY(double a, double b, double& first, double& second) {
  // Units of 1/60000 degree of latitude around 42 N, 71 W.
  const double c = std::cos(b * 3.14159 / 180.0);
  first = (a + 71.0) * c * 60000.0;
  second = (b - 42.0) * 60000.0;
}

void Session::doTurnStats() {
  const int n = usableSamples(*this);
  if (n < 2) return;
  Track* t = data.track;
  // Time after tag-on at the configuration's 5-Hz base rate, s.
  auto tsec = [this](int i) { return data.smoothFactor * i / 5.0; };
  const int last = n - 1;
  int j = std::min(std::max(section.setPoint + 10, 1), last);
  for (int steps = 0; steps < 100 && j < last && t->pitch[j] > 10.0f; ++steps) ++j;
  std::cerr << "\nSTART TIME " << tsec(section.setPoint) << "  " << "BOTTOM TIME " << tsec(j) << "\n"
            << "BOTTOM DEPTH " << t->z[j] << "\n"
            << "START UP T " << tsec(playback.cursor) << "  ";
  const int end = std::min(playback.cursor, n);
  float total = 0.0f;  // degrees
  bool turning = false;
  int start = 0;
  for (int k = j; k < end; ++k) {
    const float turn = std::fabs(t->heading[k] - t->heading[k - 1]);
    if (turn <= 100.0f) total += turn;  // a larger step is the wrap at +-180
    const bool now = std::fabs(t->roll[k]) > 40.0f && !(t->pitch[k] < -20.0f);
    if (now && !turning) {
      std::cerr << "S: " << tsec(k) << " ";
      start = k;
    } else if (!now && turning) {
      std::cerr << tsec(k) << "    " << data.smoothFactor * (k - start) / 5.0 << "    ";
    }
    turning = now;
  }
  std::cerr << "TOTAL TURNING " << total << "\n";
}

void Session::saveSideRollStats() {
  if (!section.sideRollPending) {
    std::fputc(7, stderr);  // bell: this section was already saved
    return;
  }
  const int n = usableSamples(*this);
  const float r = gui->record.sampleRate;  // samples per s
  const int from = std::max(section.setPoint, 0);
  const int to = std::min(playback.cursor, n);
  int episode = 0;
  int start = 0;
  bool open = false;
  auto finish = [&](int end) {
    if ((end - start) / r > 5.0f) {
      if (outputs.sampleFile != nullptr) {
        std::fprintf(outputs.sampleFile, "%d %d %f %f %f %f\n", section.sideRollCount, episode, section.setPoint / r,
                     playback.cursor / r, start / r, end / r);
      }
      ++section.sideRollCount;
    }
    ++episode;
  };
  for (int k = from; k < to; ++k) {
    const bool rolled = std::fabs(data.track->roll[k]) > 40.0f;
    if (rolled && !open) {
      std::cerr << "S: " << k / r << " ";
      start = k;
    } else if (!rolled && open) {
      finish(k);
    }
    open = rolled;
  }
  if (open) finish(playback.cursor);  // still rolled at the cursor
  section.sideRollPending = false;
}

void Session::doAllTurnStats() {
  int hist[60] = {};  // turning episodes by whole seconds of duration
  SafeFile out("turnHist.txt");
  FILE* f = out.stream();
  const int n = usableSamples(*this);
  Track* t = data.track;
  const float sps = gui->record.secPerSample;
  int k = 20;
  for (int dive = 0; dive < 50; ++dive) {
    std::cerr << "DIVE " << dive << "\n";
    while (k < n && t->z[k] > -50.0f) ++k;
    if (k > n - 100) continue;  // the track has ended
    while (k < n && t->pitch[k] > 10.0f) ++k;  // descent
    const int start = k;
    std::cerr << "\nDEP \n";
    while (k < n && t->z[k] < -50.0f && !(t->pitch[k] < -20.0f)) ++k;  // bottom
    const int end = k;
    while (k < n && t->z[k] < -50.0f) ++k;  // ascent
    std::cerr << "S E  " << start << " " << end << "\n";

    bool turning = false;
    int e = start;
    float rollSum = 0.0f;   // degrees
    float pitchSum = 0.0f;  // degrees
    int count = 0;
    for (int q = start; q < end; ++q) {
      const bool rolled = std::fabs(t->roll[q]) > 40.0f;
      const bool now = rolled && !(t->pitch[q] < -20.0f);
      // Every rolled sample goes into the running sums; the first sample of
      // an episode then resets them, so an episode's means are those of its
      // samples after the first (and of a rolled sample that ends it).
      if (rolled) {
        rollSum += t->roll[q];
        pitchSum += t->pitch[q];
        ++count;
      }
      if (now && !turning) {
        e = q;
        std::cerr << "S: " << data.smoothFactor * q / 5.0 << " ";
        rollSum = 0.0f;
        pitchSum = 0.0f;
        count = 0;
      } else if (!now && turning) {
        const float duration = sps * static_cast<float>(q - e);  // s
        std::cerr << data.smoothFactor * q / 5.0 << "    " << duration << "    ";
        const int bin = static_cast<int>(duration);
        if (bin >= 0 && bin < 60) hist[bin] += 1;
        // A one-sample episode has nothing summed: its means are written as 0.
        const float meanRoll = count > 0 ? rollSum / count : 0.0f;    // degrees
        const float meanPitch = count > 0 ? pitchSum / count : 0.0f;  // degrees
        std::fprintf(f, "%f %f %f\n", meanRoll, meanPitch, duration);
      }
      turning = now;
    }
  }
  for (int s = 0; s < 60; ++s) std::fprintf(f, "%d %d \n", s, hist[s]);
  out.commit();
}

void Session::allSideRollStats() {
  SafeFile allOut("SR_ALL.txt");
  SafeFile histOut("SR_Hist.txt");
  SafeFile headOut("SR_Heading.txt");
  FILE* all = allOut.stream();
  FILE* histFile = histOut.stream();
  FILE* headFile = headOut.stream();
  std::fprintf(all, "DecTm \tstart \tlen \tmedRL \tmedPtc \n");
  std::fprintf(histFile, "sec \tcount\n");
  int durations[100] = {};  // episodes by whole seconds
  int headings[36] = {};    // episodes by 10-degree heading bins
  constexpr int kKept = 100;  // values of an open episode that are kept
  float rolls[kKept];
  float pitches[kKept];
  const int n = usableSamples(*this);
  Track* t = data.track;
  const float sps = gui->record.secPerSample;
  bool open = false;
  int previousClass = 1;
  int start = 0;
  int count = 0;
  for (int k = 0; k <= n - 51; ++k) {
    const bool deepLevel = t->z[k] < -25.0f && t->pitch[k] > -40.0f && t->pitch[k] < 40.0f;
    if (!deepLevel) {
      open = false;  // dropped without a line
      continue;
    }
    const float absRoll = std::fabs(t->roll[k]);
    const int cls = absRoll > 145.0f ? 3 : (absRoll > 45.0f ? 2 : 1);
    if (open && cls != 2) {
      open = false;
      if (count > 5 && count <= 99) {
        const float duration = count * sps;  // s
        const int dbin = static_cast<int>(duration);
        if (dbin >= 0 && dbin < 100) durations[dbin] += 1;
        const float medRoll = Median::getMedian(rolls, count, false);
        const float medPitch = Median::getMedian(pitches, count, false);
        float h = t->heading[k - count / 2];
        if (h < 0.0f) h += 360.0f;
        else if (h >= 360.0f) h -= 360.0f;
        const int hbin = static_cast<int>(h / 10.0f);
        if (hbin >= 0 && hbin < 36) headings[hbin] += 1;
        std::fprintf(all, "%d \t%f \t%4.2f \t%5.2f \t%5.2f\n", 0,
                     gui->record.tagOnHours + start * sps / 3600.0f, duration, medRoll, medPitch);
      }
    }
    if (!open && cls == 2 && previousClass == 1) {
      open = true;
      start = k;
      count = 0;
    }
    if (open) {
      if (count < kKept) {
        rolls[count] = t->roll[k];
        pitches[count] = t->pitch[k];
      }
      ++count;
      if (t->ribbon.sampleColour != nullptr) {
        t->ribbon.sampleColour[k][0] = 1.0f;
        t->ribbon.sampleColour[k][1] = 0.0f;
        t->ribbon.sampleColour[k][2] = 0.0f;
      }
    }
    previousClass = cls;
  }
  for (int b = 1; b <= 49; ++b) std::fprintf(histFile, "%d_%d \t%d\n", 2 * b - 2, 2 * b, durations[b]);
  for (int a = 0; a < 36; ++a) {
    std::cerr << 10 * a << "   " << headings[a] << "\n";
    std::fprintf(headFile, "%d \t%d \n", 10 * a, headings[a]);
  }
  allOut.commit();
  histOut.commit();
  headOut.commit();
}

void Session::headingBins() {
  int bins[36] = {};  // bin b: headings 10b - 5 ... 10b + 5 degrees
  const int n = usableSamples(*this);
  for (int k = 0; k < n - 50; k += 20) {
    float h = data.track->heading[k] + 5.0f;
    if (h < 0.0f) h += 360.0f;
    const int b = static_cast<int>(h * 0.1f);
    if (b >= 0 && b < 36) bins[b] += 1;
  }
  SafeFile out("allHeadings.txt");
  FILE* f = out.stream();
  for (int b = 0; b < 36; ++b) std::fprintf(f, "%d %f\n", 10 * b, static_cast<float>(bins[b]));
  out.commit();
}

void Session::spatialStats() {
  // Half-window of 150 s in samples, divided in the single precision of the
  // stored interval (0.2 s gives 750 samples); a rate that gives no window
  // reads none.
  const float half = 150.0f / gui->record.secPerSample;
  SafeFile out("spatialStats.txt");
  FILE* f = out.stream();
  std::cerr << "SPATIAL STATS " << annotations.markerCount << "\n";
  const int n = usableSamples(*this);
  if (annotations.markerIndex != nullptr && std::isfinite(half) && half >= 0.0f && half < static_cast<float>(n)) {
    const int w = static_cast<int>(half);
    for (int i = 1; i < annotations.markerCount; ++i) {
      const int m = annotations.markerIndex[i];
      // A marker whose window leaves the track has no line. Compared without
      // forming m - w or m + w, which overflow for a marker at a huge time
      // (0 <= w < n here).
      if (m < w || m >= n - w) continue;
      const float dx = data.track->x[m + w] - data.track->x[m - w];
      const float dy = data.track->y[m + w] - data.track->y[m - w];
      std::fprintf(f, "%f \t%f\n", -data.track->z[m], std::sqrt(dx * dx + dy * dy));
    }
  }
  out.commit();
}

void Session::saveNorthAccel() {
  const int n = usableSamples(*this);
  if (outputs.sampleFile == nullptr || n == 0 || data.track->northAccel == nullptr) return;
  const int end = std::min(playback.cursor + 100, n - 1);
  for (int i = std::max(playback.cursor, 0); i <= end; ++i) std::fprintf(outputs.sampleFile, "\t%3.3f ", data.track->northAccel[i]);
  std::fprintf(outputs.sampleFile, "\n");
}

void Session::saveFeature() {
  const int n = usableSamples(*this);
  if (outputs.sampleFile == nullptr || playback.cursor < 0 || playback.cursor >= n) return;
  Track* t = data.track;
  const float sps = gui->record.secPerSample;
  int start = -1;
  int end = -1;
  float depth = -1.0f;  // z of the deepest sample, m
  int index = -1;
  if (tables.dives != nullptr) index = tables.dives->inDive(playback.cursor, start, end, depth);
  std::fprintf(outputs.sampleFile, "%d  \t%f \t%f \t%f ", index + 1, gui->record.tagOnHours + start * sps / 3600.0f,
               (end - start) * sps, depth);
  if (!annotations.categoriesLoaded) {
    std::fprintf(outputs.sampleFile, "\t%f ", gui->record.tagOnHours + playback.cursor * sps / 3600.0f);
    printTime(outputs.sampleFile, static_cast<int>(playback.cursor * sps), true);
    // Fluking spectrum of the 64 samples from cursor - 32; samples beyond the
    // track count as 0.
    float window[kSpectrumSize] = {};
    for (int i = 0; i < kSpectrumSize; ++i) {
      const int s = playback.cursor - kSpectrumSize / 2 + i;
      if (s >= 0 && s < n && t->flukeSignal != nullptr) window[i] = t->flukeSignal[s];
    }
    float centroid = 0.0f;  // Hz
    if (sound.fourier() != nullptr) {
      sound.fourier()->ComplexFFT(window, kSpectrumSize, kSpectrumSize / 2, sound.spectrum, FFT_POWER);
      float sum = 0.0f;
      float moment = 0.0f;
      for (int i = 1; i <= 31; ++i) {
        sum += sound.spectrum[i];
        moment += (i - 0.5f) * sound.spectrum[i];
      }
      // A signal without power has no centroid; 0 is written then.
      if (sum > 0.0f) centroid = gui->record.sampleRate * moment / (sum * kSpectrumSize);
    }
    std::fprintf(outputs.sampleFile, "\t%5.2f \t%f ", t->z[playback.cursor], centroid);
  } else {
    // Lunge record of the flow-noise speed values; m, the position of the
    // speed maximum, counts speed values and is added to the cursor as samples.
    const int m = t->acou != nullptr ? t->acou->recordLunge(outputs.sampleFile, true) : 0;
    std::fprintf(outputs.sampleFile, "\t%f ", gui->record.tagOnHours + (m + playback.cursor) * sps / 3600.0f);
    printTime(outputs.sampleFile, static_cast<int>((m + playback.cursor) * sps), true);
    const int at = std::min(std::max(playback.cursor + m, 0), n - 1);
    std::fprintf(outputs.sampleFile, "\t%5.2f ", t->z[at]);
  }
  const int cls = gui->selection.selectedClass;
  const char* name = (cls >= 0 && cls < kMaxCategories) ? gui->contents.categoryNames[cls] : "";
  std::fprintf(outputs.sampleFile, "\t%.*s \n", kCategoryNameSize - 1, name);
}

void Session::printGeoPRH(float step) {
  SafeFile out("geoTimePRH.txt");
  FILE* f = out.stream();
  std::fprintf(f, "time \tEast \tNorth \tDep  \tPitch \tRoll\tHead \n");
  const int n = usableSamples(*this);
  const int end = std::min(data.nSamples - 20, n);
  const double east = georef.fixes() != nullptr ? georef.fixes()->originEast : 0.0;
  const double north = georef.fixes() != nullptr ? georef.fixes()->originNorth : 0.0;
  Track* t = data.track;
  for (int a = 0; a < end;) {
    // Clock time in decimal hours.
    std::fprintf(f, "%f ", gui->record.tagOnHours + a * gui->record.secPerSample / 3600.0f);
    std::fprintf(f, "\t%lf \t%lf \t%5.2f ", t->x[a] + east, t->y[a] + north, t->z[a]);
    std::fprintf(f, "\t%5.3f \t%5.3f \t%5.3f\n", t->pitch[a], t->roll[a], t->heading[a]);
    const int next = static_cast<int>(a + step);
    if (next <= a) break;  // a step below 1 writes the first row only
    a = next;
  }
  out.commit();
}

void Session::make2Dhist() {
  // Run lengths 5 ... 100 samples by 5, depth levels 0 ... 30 m by 1 m.
  Histo table(5.0f, 100.0f, 5.0f, 0.0f, 30.0f, 1.0f);
  const int n = usableSamples(*this);
  const int from = std::max(section.setPoint, 0);
  const int to = std::min(playback.cursor, n);
  for (int d = 0; d <= 28; d += 2) {
    const float level = d + 0.99f;  // m, positive down
    std::cerr << "DEPTH " << d + 1 << " " << section.setPoint << " " << playback.cursor << "\n";
    int run = 0;  // samples of the current run within 1 m of the level
    for (int i = from; i <= to; ++i) {
      const bool inBand = i < to && std::fabs(-data.track->z[i] - level) < 1.0f;
      if (inBand) {
        ++run;
        continue;
      }
      if (run > 4) {
        std::cerr << i << " " << run << "\n";
        table.add(static_cast<float>(run), level);
      }
      run = 0;
    }
  }
  table.print();
}
