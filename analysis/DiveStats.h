// Per-dive statistics of a depth record: one tab-separated line per dive in
// "divestats.txt" (start and duration, maximum and mean depth, share of time
// near the bottom, descent and ascent rates and pitch, and the distributions
// of roll, pitch and heading rate), with progress and intermediate values on
// standard error.
//
// The dives are those of the dive rule (DiveRule.h; by default runs of
// samples with z < -3 m, z = -depth, negative below the surface; z = -3 m
// exactly and a depth that is not a number are surface samples). A dive runs
// from its first to its last sample below the surface level, is kept by the
// rule's shortest dive and lasts at least 5 s. Series index i is sample i;
// a sample lies i * secPerSample seconds after tag-on. Angles are in degrees,
// angle rates in degrees per second, depth rates in metres per second.
//
// The series belong to the caller (a Track) and are only read. The output
// file is the DiveStatsLog the writer is made on; every file write is skipped
// while it is not open (the file could not be created).
#pragma once

#include <cstdio>

#include "DiveRule.h"

// The open "divestats.txt": one stream that every DiveStats made on it
// writes to, appended to (openCheckedStream), so an earlier run's lines stay.
class DiveStatsLog {
 public:
  DiveStatsLog() = default;
  ~DiveStatsLog();  // closes the file when it is open
  DiveStatsLog(const DiveStatsLog&) = delete;
  DiveStatsLog& operator=(const DiveStatsLog&) = delete;

  // Opens the file anew. A stream still open is closed first, so its
  // buffered lines are not flushed later over the new file. Not open, after
  // the failure line, when the file cannot be created.
  void reopen();
  void close();
  bool isOpen() const { return stream_ != nullptr; }
  // The open stream, or null.
  FILE* stream() const { return stream_; }

 private:
  FILE* stream_ = nullptr;
};

class DiveStats {
 public:
  int sampleCount = 0;    // samples of each series; 0 = not known (short constructor)
  int smooth = 0;         // smoothing factor k of the track; only printed
  int deepestIndex = 0;   // deepest sample of the dive last measured by durationDepth
  float* x = nullptr;     // east, m; not read
  float* y = nullptr;     // north, m; not read
  float* z = nullptr;     // -depth, m, negative below the surface
  float* heading = nullptr;  // degrees
  float* pitch = nullptr;    // degrees, positive nose down
  float* roll = nullptr;     // degrees
  float startHours = 0.0f;   // hours added to every time written in hours
  float secPerSample = 0.0f; // s per sample, smooth * 0.2
  char dataName[12] = {};    // name of the first column, at most 9 characters
  int analysisCount = 0;     // Analyze calls so far (third column)
  DiveRule rule;             // what a dive is

  // Full form over sampleCount samples of the six series; opens log anew.
  DiveStats(DiveStatsLog& log, const char* name, float* x, float* y, float* z, float* heading,
            float* pitch, float* roll, int sampleCount, int smooth);
  // Angle-only form: opens log anew and keeps the three angle series. Only
  // angleRateStats and the roll, pitch and heading-rate distributions may be
  // used with it (there is no depth series).
  DiveStats(DiveStatsLog& log, float* heading, float* pitch, float* roll, int smooth);
  DiveStats(const DiveStats&) = delete;
  DiveStats& operator=(const DiveStats&) = delete;

  // One line per dive of at least 5 s whose first sample lies in
  // [start, end], then one empty line.
  void Analyze(int start, int end, const char* label);
  // The next dive of the rule from sample from whose first sample is at most
  // limit and that the rule keeps, lasts at least 5 s and ends before the
  // series does; writes its first five columns. Returns false when there is
  // none.
  bool findNextDive(const char* label, int from, int limit, int& start, int& end);
  // Maximum (lowest) and mean z of samples s ... e, m; sets deepestIndex.
  void durationDepth(int s, int e, float& maxDepth);
  // Percent of samples s ... e deeper than 90 % of maxDepth (z, m).
  void timeAtDepth(int s, int e, float maxDepth);
  // Descent and ascent rates (m/s), fastest steps (m/s) and pitches (degrees).
  void descentAscent(int s, int e, float maxDepth);
  // Mean absolute change of heading, pitch and roll per sample over s ... e,
  // degrees (standard error only; a change above 20 degrees counts as 5).
  void angleRateStats(int s, int e);
  // Percent of samples s ... e per 30-degree bin of |roll| (6 bins).
  void rollBins(int s, int e);
  // Percent of samples s ... e per 30-degree bin of pitch from -90 (6 bins).
  void pitchBins(int s, int e);
  // Percent of samples s ... e per 5 deg/s bin of heading rate (8 bins, the
  // last one 35 deg/s and more).
  void headRateBins(int s, int e);
  // Closes the log when it is open.
  void closef();

 private:
  // Writes one "\t%5.2f" percentage column per bin (100 * count / n).
  void writeBins(const int* counts, int bins, int n);

  DiveStatsLog& log_;
};
