// The 5-second position table "Track_5sec.txt": one row per new 5-second
// bucket of the samples' times, with the position moved by the fix origin,
// the depth, the clock time and whether the sample is under water (z below
// -2 m).
#pragma once

// What the table is written from.
struct GisRows {
  int count = 0;              // samples 0 ... count - 1
  const float* x = nullptr;   // m east of the fix origin
  const float* y = nullptr;   // m north of the fix origin
  const float* z = nullptr;   // m, = -depth
  double originEast = 0.0;    // m, the fix origin
  double originNorth = 0.0;   // m
  double secPerSample = 0.0;  // s per sample
  double tagOnHours = 0.0;    // h, tag-on clock time
};

// Writes "Track_5sec.txt" (after "PRINT GIS").
void writeGisTable(const GisRows& rows);
