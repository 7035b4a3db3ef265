// The dive list of a session and the writers of its tables: the dive
// statistics table "AllDivesStats.csv", the phase table "DivePhases.csv",
// the per-dive statistics
// ("divestats.txt"), the histograms and the averaging intervals.
#pragma once

#include <memory>

#include "DiveStats.h"

class Histo;
class Track;
class combineSamples;
class diveClasses;
struct SampleClock;

// Owns the dive list of track 1 and the table writers and frees them; a
// writer set anew replaces (and frees) the one before.
class DiveTables {
 public:
  DiveTables();
  ~DiveTables();
  DiveTables(const DiveTables&) = delete;
  DiveTables& operator=(const DiveTables&) = delete;

  // The dive list of track 1, or null (no data set).
  diveClasses* dives() const { return dives_.get(); }
  void setDives(diveClasses* dives);
  // The histogram writer, reused for the section histograms, or null.
  Histo* depthHisto() const { return depthHisto_.get(); }
  void setDepthHisto(Histo* histo);
  // The averaging intervals of the key avg_file, or null.
  combineSamples* averager() const { return averager_.get(); }
  void setAverager(combineSamples* averager);
  // Gives up the averaging intervals to the caller (null when none).
  combineSamples* releaseAverager() { return averager_.release(); }

  // The per-dive statistics writer, or null before startDiveStats.
  DiveStats* diveStats() const { return diveStats_.get(); }
  // A new statistics writer on the three angle series (degrees) with the
  // configuration's smooth factor; opens "divestats.txt" anew.
  void startDiveStats(float* heading, float* pitch, float* roll, int smoothFactor);

  // Writes the dive statistics table fileName from the dive list (none
  // without one): one row per dive except the last, numbered from 0: clock
  // time of the start, start and end (s since tag-on), duration and surface
  // time before the next dive (s), deepest z (m, negative down), mean speed
  // along the 3-D track (m/s), straight horizontal start-to-end distance per
  // second (m/s) and mean turning rate (rad/s). track may be null only
  // without dives.
  void writeDiveTable(const char* fileName, Track* track, const SampleClock& clock) const;

  // Writes the phase table fileName from the dive list (the header alone
  // without one): a header naming each column with its unit, then one row per
  // dive numbered from 1 as in "allDives.txt": start and end (s since tag-on
  // and clock time), maximum depth (m), the durations of descent, bottom and
  // ascent (s), the descent and ascent rates (m/s, both positive) and the
  // mean pitch of descent and ascent (degrees, positive nose-down), phases as
  // DiveRule::phases gives them with the list's rule. A cell that has no
  // value (a phase without duration, a depth or pitch that is not a number,
  // the ascent of a dive still under way at the end of the record) is empty.
  void writePhaseTable(const char* fileName, const SampleClock& clock) const;

 private:
  std::unique_ptr<diveClasses> dives_;
  std::unique_ptr<Histo> depthHisto_;
  std::unique_ptr<combineSamples> averager_;
  DiveStatsLog statsLog_;
  std::unique_ptr<DiveStats> diveStats_;
};
