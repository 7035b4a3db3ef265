/*
 * Writes one tab-separated row for each new 5-second stretch of the samples to Track_5sec.txt
 * through SafeFile, which is committed only after the loop ends. Each row holds a row counter, the
 * position shifted by the origin, the depth, the clock time and an under-water flag.
 */
#include "GisTable.h"

#include <cmath>
#include <cstdio>

#include "SafeFile.h"
#include "timeConvert.h"

void writeGisTable(const GisRows& rows) {
  std::fprintf(stderr, "PRINT GIS \n");
  SafeFile out("Track_5sec.txt");
  FILE* f = out.stream();
  std::fprintf(f, "ID \tUTM_E \tUTM_N \tDEPTH\tHMS \tIN_DV\n");
  const double secPerSample = rows.secPerSample;
  int row = 0;
  int lastBucket = 0;
  for (int i = 0; i < rows.count; ++i) {
    // One row for each new 5-second bucket of the samples' times.
    const double bucketTime = i * secPerSample / 5.0;
    // At 0.2 s per sample, i = 24 gives 0.96, which is bucket 0 and is skipped, while i = 25 gives
    // 1.0, which is bucket 1 and starts a row. Times past ±2e9 fall to bucket 0 so the int cast
    // stays in range.
    const int bucket = std::fabs(bucketTime) < 2.0e9 ? static_cast<int>(bucketTime) : 0;
    // Sample 0 is always written, even though lastBucket also starts at 0.
    if (i > 0 && bucket == lastBucket) continue;
    lastBucket = bucket;
    // A tagOnHours of 9.5 gives 34200 s plus the time elapsed.
    const double t = rows.tagOnHours * 3600.0 + i * secPerSample;  // s of the day
    int h = 0;
    int m = 0;
    int s = 0;
    timeConvert::clockParts(std::fabs(t) < 2.0e9 ? t : 0.0, h, m, s);
    std::fprintf(f, "%d ", row);
    std::fprintf(f, "\t%8.2lf \t%8.2lf \t%f", rows.x[i] + rows.originEast,
                 rows.y[i] + rows.originNorth, static_cast<double>(rows.z[i]));
    std::fprintf(f, "\t%d:%d:%d \t%d \n", h, m, s, rows.z[i] < -2.0f ? 1 : 0);
    ++row;
  }
  out.commit();
}
