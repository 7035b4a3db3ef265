// The dive list of track 1: the dives found in the depth series, their
// ranking by likeness to an example dive, the stepping through that ranking
// and the tables written from them.
//
// A dive is what the dive rule (DiveRule.h) finds: by default a run of
// samples deeper than 3 m (z negative down); its start is the sample before
// the first of them and its end the first sample after them. Dives shorter
// than the rule's shortest dive are left out (and counted).
// Sample numbers index the track arrays; a sample's time since tag-on is the
// sample number times SessionSettings::secPerSample (s).
//
// The list publishes through the shared record: classCount (dives found),
// classDistance (bar value per ranked position), classSelected (flag per
// ranked position) and selectedClass (current ranked position).
#pragma once

#include <cstdio>

#include "DiveRule.h"
#include "DiveSelection.h"

constexpr int MAX_DIVES = kMaxDives;                // capacity of the dive list

struct RecordSettings;

class diveClasses {
 public:
  int diveCount = 0;                   // dives found (0 ... MAX_DIVES)
  int diveStart[MAX_DIVES] = {};       // sample before the dive's first sample below the surface level
  int diveEnd[MAX_DIVES] = {};         // first sample after the dive at the surface level or above
  int diveDeepest[MAX_DIVES] = {};     // sample of the smallest z (first of equal ones)
  float diveDistance[MAX_DIVES] = {};  // distance to the example dive; by ranked position after a ranking
  int sortedDive[MAX_DIVES] = {};      // dive index at each ranked position
  int nSamples = 0;                    // track samples scanned
  int sortPosition = 0;                // current ranked position
  int leftOut = 0;                     // dives shorter than the rule's shortest dive, not listed
  DiveRule rule;                       // what a dive is

  // Series of the track, read and never owned, nSamples values each.
  float* headingSeries = nullptr;  // deg, 0 north, 90 east
  float* pitchSeries = nullptr;    // deg, positive nose down
  float* rollSeries = nullptr;     // deg
  float* zSeries = nullptr;        // m, negative down
  float* dazimSeries = nullptr;    // deg/s, heading rate
  DiveSelection* selection = nullptr;  // the dive selection it publishes to, not owned
  const RecordSettings* record = nullptr;  // the record's time base and clock, not owned

  // Finds the dives of rule in z (n samples) and publishes them through
  // selection. With a shortest dive, one line on standard error counts the
  // dives left out.
  diveClasses(DiveSelection* selection, const RecordSettings* record, int n, float* heading, float* pitch, float* roll, float* z,
              float* headingRate, const DiveRule& rule = DiveRule());
  diveClasses(const diveClasses&) = delete;
  diveClasses& operator=(const diveClasses&) = delete;

  // The last dive was still under way at the last sample: its end is that
  // sample, which is itself below the surface level (and may be its deepest).
  bool lastDiveUnderWay() const {
    return diveCount > 0 && rule.belowSurface(zSeries[diveEnd[diveCount - 1]]);
  }

  // Dive that holds sample strictly between its start and end (or, for a
  // dive still under way at the last sample, up to and including that end):
  // returns its index and sets start, end (samples) and depth (z of its
  // deepest sample, m, negative); else returns -1 with start = end = -1,
  // depth = -1.
  int inDive(int sample, int& start, int& end, float& depth);
  // Start, end, the start of the next dive (0 for the last dive) and depth
  // (z of the deepest sample, m) of dive `dive`.
  void getDive(int dive, int& start, int& end, int& nextStart, float& depth);
  // Steps the ranked position by step (+1 or -1) and returns the start
  // sample of the dive there; with no dives -1, the position unchanged.
  int getNextSorted(int step);

  // Rank all dives by their distance to the example dive nearest the sample:
  // whole dives (setExample), first parts up to the sample (setExampleStart)
  // or last parts from the sample (setExampleEnd).
  void setExample(int sample);
  void setExampleStart(int sample);
  void setExampleEnd(int sample);

  // Mean absolute difference of series between dive b, resampled onto dive
  // a's length, and dive a, weighted up for dives of different lengths.
  float compareDives(float* series, int diveA, int diveB);
  // Sum of absolute differences of series over length samples from firstA
  // and firstB, divided by length + 1.
  float compareSection(float* series, int firstA, int firstB, int length);
  // Orders the dives by ascending diveDistance and publishes the distances.
  void sortDist();

  // Writes the dive table into a new file of that name.
  void saveDives(const char* fileName);
  // Writes the table of the flagged dives into an open file (left open).
  void saveStats(FILE* file);

  // Further measures of a sample, used by the lunge search.
  float getAheadAccel(int sample, float a, float b);
  float getWaccel(int sample, float x, float& angle);
  float differenceUp(int sample, int n);
  void findUpLunges(float* acceleration, float* times, int& count);
  void findUpLungesHR_C(float* acceleration);

 private:
  enum class ExampleKind { Whole, Start, End };
  // Shared body of the three setExample variants.
  void rankAgainst(ExampleKind kind, int sample);
  // Dive whose start (or end) is nearest sample, closer than 1000 samples; -1 if none.
  int nearestDive(int sample, bool byEnd) const;
  // Distance of dive j to example e over one series.
  float seriesDistance(ExampleKind kind, float* series, int e, int j, int t);
};
