#include "TrackTables.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "Histo.h"
#include "SafeFile.h"

void writeHeadingBins(const TrackSeries& s) {
  int bins[36] = {};  // bin b: headings 10b - 5 ... 10b + 5 degrees
  const int n = s.count;
  for (int k = 0; k < n - 50; k += 20) {
    float h = s.heading[k] + 5.0f;
    if (h < 0.0f) h += 360.0f;
    const int b = static_cast<int>(h * 0.1f);
    if (b >= 0 && b < 36) bins[b] += 1;
  }
  SafeFile out("allHeadings.txt");
  FILE* f = out.stream();
  for (int b = 0; b < 36; ++b) std::fprintf(f, "%d %f\n", 10 * b, static_cast<float>(bins[b]));
  out.commit();
}

void writeSpatialStats(const TrackSeries& s, float secPerSample, const MarkerList& markers) {
  // Half-window of 150 s in samples, divided in the single precision of the
  // stored interval (0.2 s gives 750 samples); a rate that gives no window
  // reads none.
  const float half = 150.0f / secPerSample;
  SafeFile out("spatialStats.txt");
  FILE* f = out.stream();
  std::cerr << "SPATIAL STATS " << markers.count() << "\n";
  const int n = s.count;
  if (std::isfinite(half) && half >= 0.0f && half < static_cast<float>(n)) {
    const int w = static_cast<int>(half);
    for (int i = 1; i < markers.count(); ++i) {
      const int m = markers.sample[i];
      // A marker whose window leaves the track has no line. Compared without
      // forming m - w or m + w, which overflow for a marker at a huge time
      // (0 <= w < n here).
      if (m < w || m >= n - w) continue;
      const float dx = s.x[m + w] - s.x[m - w];
      const float dy = s.y[m + w] - s.y[m - w];
      std::fprintf(f, "%f \t%f\n", -s.z[m], std::sqrt(dx * dx + dy * dy));
    }
  }
  out.commit();
}

void writeGeoAttitude(const TrackSeries& s, int nSamples, double originEast, double originNorth,
                      const SampleClock& clock, float step) {
  SafeFile out("geoTimePRH.txt");
  FILE* f = out.stream();
  std::fprintf(f, "time \tEast \tNorth \tDep  \tPitch \tRoll\tHead \n");
  const int end = std::min(nSamples - 20, s.count);
  for (int a = 0; a < end;) {
    // Clock time in decimal hours.
    std::fprintf(f, "%f ", clock.tagOnHours + a * clock.secPerSample / 3600.0f);
    std::fprintf(f, "\t%lf \t%lf \t%5.2f ", s.x[a] + originEast, s.y[a] + originNorth, s.z[a]);
    std::fprintf(f, "\t%5.3f \t%5.3f \t%5.3f\n", s.pitch[a], s.roll[a], s.heading[a]);
    const int next = static_cast<int>(a + step);
    if (next <= a) break;  // a step below 1 writes the first row only
    a = next;
  }
  out.commit();
}

void writeDepthRuns(const TrackSeries& s, int setPoint, int cursor) {
  // Run lengths 5 ... 100 samples by 5, depth levels 0 ... 30 m by 1 m.
  Histo table(5.0f, 100.0f, 5.0f, 0.0f, 30.0f, 1.0f);
  const int from = std::max(setPoint, 0);
  const int to = std::min(cursor, s.count);
  for (int d = 0; d <= 28; d += 2) {
    const float level = d + 0.99f;  // m, positive down
    std::cerr << "DEPTH " << d + 1 << " " << setPoint << " " << cursor << "\n";
    int run = 0;  // samples of the current run within 1 m of the level
    for (int i = from; i <= to; ++i) {
      const bool inBand = i < to && std::fabs(-s.z[i] - level) < 1.0f;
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
