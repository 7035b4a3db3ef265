/*
 * Finds turning and side-roll episodes in a track's roll, pitch, heading and depth series and
 * reports them on standard error and in files. Each scan walks the samples forward with a flag. An
 * episode opens on the first qualifying sample and closes on the first that fails. The functions
 * share no state. writeSideRollEpisodes returns the next number, so calls over successive sections
 * can continue one numbering.
 */
#include "TurnStats.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "SafeFile.h"
#include "median.h"

void reportBottomTurns(const TrackSeries& s, int setPoint, int cursor, int smoothFactor) {
  const int n = s.count;
  // With fewer than two samples there is no previous heading to compare with, and nothing is said.
  if (n < 2) return;
  // Time after tag-on at the configuration's 5-Hz base rate, s.
  auto tsec = [smoothFactor](int i) { return smoothFactor * i / 5.0; };
  const int last = n - 1;
  // Clamped to 1 ... last, so heading[k - 1] below is read from sample 0 on at the earliest. For
  // example, setPoint 100 starts the search at 110.
  int j = std::min(std::max(setPoint + 10, 1), last);
  for (int steps = 0; steps < 100 && j < last && s.pitch[j] > 10.0f; ++steps) ++j;
  std::cerr << "\nSTART TIME " << tsec(setPoint) << "  "
            << "BOTTOM TIME " << tsec(j) << "\n"
            << "BOTTOM DEPTH " << s.z[j] << "\n"
            << "START UP T " << tsec(cursor) << "  ";
  // A cursor at or before j gives no turns and a total of 0.
  const int end = std::min(cursor, n);
  float total = 0.0f;  // degrees
  bool turning = false;
  int start = 0;
  for (int k = j; k < end; ++k) {
    const float turn = std::fabs(s.heading[k] - s.heading[k - 1]);
    if (turn <= 100.0f) total += turn;  // a larger step is the wrap at +-180
    const bool now = std::fabs(s.roll[k]) > 40.0f && !(s.pitch[k] < -20.0f);
    if (now && !turning) {
      std::cerr << "S: " << tsec(k) << " ";
      start = k;
    } else if (!now && turning) {
      // Prints the end time and the duration in seconds. For example, smoothFactor 2 and a
      // 15-sample turn give 2 * 15 / 5 = 6 s.
      std::cerr << tsec(k) << "    " << smoothFactor * (k - start) / 5.0 << "    ";
    }
    turning = now;
  }
  std::cerr << "TOTAL TURNING " << total << "\n";
}

int writeSideRollEpisodes(FILE* file, const TrackSeries& s, float sampleRate, int setPoint,
                          int cursor, int firstNumber) {
  const float r = sampleRate;  // samples per s
  const int from = std::max(setPoint, 0);
  const int to = std::min(cursor, s.count);
  int number = firstNumber;
  int episode = 0;
  int start = 0;
  bool open = false;
  // Closes the episode begun at start. Only episodes over 5 s are written and take a number, while
  // episode counts every closed one. With r = 5, 26 samples (5.2 s) are written and 25 (exactly 5
  // s) are not.
  auto finish = [&](int end) {
    if ((end - start) / r > 5.0f) {
      if (file != nullptr) {
        std::fprintf(file, "%d %d %f %f %f %f\n", number, episode, setPoint / r, cursor / r,
                     start / r, end / r);
      }
      ++number;
    }
    ++episode;
  };
  for (int k = from; k < to; ++k) {
    const bool rolled = std::fabs(s.roll[k]) > 40.0f;
    if (rolled && !open) {
      std::cerr << "S: " << k / r << " ";
      start = k;
    } else if (!rolled && open) {
      finish(k);
    }
    open = rolled;
  }
  if (open) finish(cursor);  // still rolled at the cursor
  return number;
}

void writeTurnHistogram(const TrackSeries& s, float secPerSample, int smoothFactor) {
  int hist[60] = {};  // turning episodes by whole seconds of duration
  SafeFile out("turnHist.txt");
  FILE* f = out.stream();
  const int n = s.count;
  const float sps = secPerSample;
  // k only moves forward from sample 20, so each dive is searched for after the previous one's
  // ascent.
  int k = 20;
  for (int dive = 0; dive < 50; ++dive) {
    std::cerr << "DIVE " << dive << "\n";
    while (k < n && s.z[k] > -50.0f) ++k;
    // Once k lies past n - 100 it never moves back, so every remaining pass also ends here.
    if (k > n - 100) continue;                // the track has ended
    while (k < n && s.pitch[k] > 10.0f) ++k;  // descent
    const int start = k;
    std::cerr << "\nDEP \n";
    while (k < n && s.z[k] < -50.0f && !(s.pitch[k] < -20.0f)) ++k;  // bottom
    const int end = k;
    while (k < n && s.z[k] < -50.0f) ++k;  // ascent
    std::cerr << "S E  " << start << " " << end << "\n";

    bool turning = false;
    int e = start;
    float rollSum = 0.0f;   // degrees
    float pitchSum = 0.0f;  // degrees
    int count = 0;
    // A turn still open at end gets no line and no bin.
    for (int q = start; q < end; ++q) {
      const bool rolled = std::fabs(s.roll[q]) > 40.0f;
      const bool now = rolled && !(s.pitch[q] < -20.0f);
      // Every rolled sample goes into the running sums; the first sample of
      // an episode then resets them, so an episode's means are those of its
      // samples after the first (and of a rolled sample that ends it).
      if (rolled) {
        rollSum += s.roll[q];
        pitchSum += s.pitch[q];
        ++count;
      }
      if (now && !turning) {
        e = q;
        std::cerr << "S: " << smoothFactor * q / 5.0 << " ";
        rollSum = 0.0f;
        pitchSum = 0.0f;
        count = 0;
      } else if (!now && turning) {
        // Example: 37 samples at 0.2 s give 7.4 s, counted in bin 7. A turn of 60 s or more gets a
        // line but no bin.
        const float duration = sps * static_cast<float>(q - e);  // s
        std::cerr << smoothFactor * q / 5.0 << "    " << duration << "    ";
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
  for (int b = 0; b < 60; ++b) std::fprintf(f, "%d %d \n", b, hist[b]);
  out.commit();
}

void writeSideRollTables(const TrackSeries& s, float (*sampleColour)[3], float secPerSample,
                         float tagOnHours) {
  SafeFile allOut("SR_ALL.txt");
  SafeFile histOut("SR_Hist.txt");
  SafeFile headOut("SR_Heading.txt");
  FILE* all = allOut.stream();
  FILE* histFile = histOut.stream();
  FILE* headFile = headOut.stream();
  std::fprintf(all, "DecTm \tstart \tlen \tmedRL \tmedPtc \n");
  std::fprintf(histFile, "sec \tcount\n");
  int durations[100] = {};    // episodes by whole seconds
  int headings[36] = {};      // episodes by 10-degree heading bins
  constexpr int kKept = 100;  // values of an open episode that are kept
  float rolls[kKept];
  float pitches[kKept];
  const int n = s.count;
  const float sps = secPerSample;
  bool open = false;
  // Starts as level roll so an episode can open at the first deep sample. Only deep samples update
  // it, so a shallow stretch keeps the last deep class.
  int previousClass = 1;
  int start = 0;
  int count = 0;
  for (int k = 0; k <= n - 51; ++k) {
    const bool deepLevel = s.z[k] < -25.0f && s.pitch[k] > -40.0f && s.pitch[k] < 40.0f;
    if (!deepLevel) {
      open = false;  // dropped without a line
      continue;
    }
    const float absRoll = std::fabs(s.roll[k]);
    const int cls = absRoll > 145.0f ? 3 : (absRoll > 45.0f ? 2 : 1);
    // An episode ends at the first deep level sample outside class 2. Only runs of 6 ... 99
    // samples get a line, so every value the medians read lies within the 100 kept.
    if (open && cls != 2) {
      open = false;
      if (count > 5 && count <= 99) {
        const float duration = count * sps;  // s
        const int dbin = static_cast<int>(duration);
        if (dbin >= 0 && dbin < 100) durations[dbin] += 1;
        const float medRoll = Median::getMedian(rolls, count, false);
        const float medPitch = Median::getMedian(pitches, count, false);
        // The heading is read at the middle of the episode: 20 samples ending before k = 120 use
        // sample 110.
        float h = s.heading[k - count / 2];
        if (h < 0.0f)
          h += 360.0f;
        else if (h >= 360.0f)
          h -= 360.0f;
        const int hbin = static_cast<int>(h / 10.0f);
        if (hbin >= 0 && hbin < 36) headings[hbin] += 1;
        std::fprintf(all, "%d \t%f \t%4.2f \t%5.2f \t%5.2f\n", 0,
                     tagOnHours + start * sps / 3600.0f, duration, medRoll, medPitch);
      }
    }
    // An episode opens only from class 1, so dropping from above 145 degrees into class 2 starts
    // none.
    if (!open && cls == 2 && previousClass == 1) {
      open = true;
      start = k;
      count = 0;
    }
    if (open) {
      if (count < kKept) {
        rolls[count] = s.roll[k];
        pitches[count] = s.pitch[k];
      }
      ++count;
      if (sampleColour != nullptr) {
        sampleColour[k][0] = 1.0f;
        sampleColour[k][1] = 0.0f;
        sampleColour[k][2] = 0.0f;
      }
    }
    previousClass = cls;
  }
  for (int b = 1; b <= 49; ++b)
    std::fprintf(histFile, "%d_%d \t%d\n", 2 * b - 2, 2 * b, durations[b]);
  for (int a = 0; a < 36; ++a) {
    std::cerr << 10 * a << "   " << headings[a] << "\n";
    std::fprintf(headFile, "%d \t%d \n", 10 * a, headings[a]);
  }
  allOut.commit();
  histOut.commit();
  headOut.commit();
}
