// The dive list and the table writers of a session.
#pragma once

class DiveStats;
class Histo;
class combineSamples;
class diveClasses;

// The dive list and the table writers of the run.
struct DiveTables {
  diveClasses* dives = nullptr;        // dive list of track 1
  DiveStats* diveStats = nullptr;      // per-dive statistics writer
  Histo* depthHisto = nullptr;         // histogram writer, reused for section histograms
  combineSamples* averager = nullptr;  // averaging intervals (key avg_file)
};
