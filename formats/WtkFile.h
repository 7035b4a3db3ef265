// The wtk track scene file: a header line, an origin value, and records of
// three quoted values each: a position (x east, y north, z, m), a time (s
// since 1970 UTC) and three angles (degrees). The reader takes the positions
// less the origin truncated toward zero, heading = c, pitch = b and roll =
// -a (25 - a for the one data set stored with that offset, "mn06_189b.wtk").
//
// A value that is missing, not wholly a finite number or out of its range
// is carried from the neighbouring record and reported; a series without any
// usable value, or records whose times run backwards, refuse the file (with a
// line saying why).
#pragma once

#include <vector>

// What a wtk file holds.
struct WtkRecords {
  // Records parsed (times holds their times, repaired when the file is
  // kept) and records kept: all of those parsed, or 0 when refused.
  int parsed = 0;
  int kept = 0;
  // Per record, at least `parsed` entries each.
  std::vector<float> x, y, z;               // m, x east, y north (less the truncated origin), z up
  std::vector<float> heading, pitch, roll;  // degrees
  std::vector<double> times;                // s since 1970 UTC
};

// Reads at most maxRecords records of fileName (a header line of "*"
// progress marks first). `needed` is the fewest records the caller can use:
// with fewer, the refused values are not named as carried (the caller
// refuses the file and names it).
WtkRecords readWtkFile(const char* fileName, long long maxRecords, int needed);
