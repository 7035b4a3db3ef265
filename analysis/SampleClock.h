// The time base of a track's samples and the tag-on clock, as the analysis
// tables write times: sample i lies i * secPerSample s after tag-on.
#pragma once

#include <cstdio>

struct SampleClock {
  float secPerSample = 0.0f;  // s per sample
  float sampleRate = 0.0f;    // Hz, samples per s
  float tagOnHours = 0.0f;    // tag-on clock time, decimal hours
  double tagOnSecond = 0.0;   // tag-on clock time h:m:s, seconds of the day

  // The clock-time cell "\t<h>:<m>:<s>" of tag-on plus seconds, in whole
  // seconds of the day, without leading zeros; hours go on past 24 (a record
  // that runs over midnight shows 25:3:7). Nothing without a file.
  void writeCell(FILE* file, int seconds) const;
};
