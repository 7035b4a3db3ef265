// What the end of a section writes: the deepest point of a section, the
// key-point line and the section table (both into the numbered sample file,
// passed in as an open stream) and the per-section histogram files.
//
// A section covers the samples setPoint (included) to cursor (excluded),
// kept inside the samples that may be read. Times are seconds since tag-on
// (sample number * secPerSample), angles degrees, rates deg/s, z metres
// (negative down).
#pragma once

#include <cstdio>
#include <string>

#include "SampleClock.h"
#include "TrackSeries.h"

class Histo;
class diveClasses;
struct DiveSelection;

// The section setPoint ... cursor - 1 kept inside count samples; empty
// (first >= end) when the cursor is at or before the set point.
struct SectionRange {
  int first = 0;
  int end = 0;
};
SectionRange sectionRange(int setPoint, int cursor, int count);

// The deepest sample (lowest z, the first of equal ones) of the section;
// `previous` when the section is empty.
int deepestSample(const TrackSeries& s, int setPoint, int cursor, int previous);

// The key-point header that opens a sample file in the key-point mode, with
// a class column when categories are loaded; announced as "KEY POINTS" (and
// "CLASSIFY") on standard error.
void writeKeyPointHeader(FILE* file, bool classify);

// The key-point line of the cursor: the dive that holds it (from dives, when
// there is a list), its clock time cells, position in time and attitude, and
// the category name when category is not null. Says "SAVE POINTS DIVE <d>";
// false, after saying why, when there is no file or the cursor lies outside
// the samples, or when the line did not reach the file.
bool writeKeyPoint(FILE* file, diveClasses* dives, const TrackSeries& s, const SampleClock& clock,
                   int cursor, float cursorTime, const char* category);

// The section table: header, then one row per sample (decimal clock hours,
// clock cell, time from the set point, heading folded into (0, 360], pitch,
// roll, depth and the absolute heading, pitch and roll rates), then the mean
// roll on standard error. Without a file only the reason is said.
void writeSectionTable(FILE* file, const TrackSeries& s, const SampleClock& clock, int setPoint,
                       int cursor);

// The histograms of the section that the selection switches on (pitch,
// roll, depth, heading rate), each into "<prefix><suffix>" through histo.
void writeSectionHistograms(Histo& histo, const TrackSeries& s, const DiveSelection& selection,
                            const std::string& prefix, int setPoint, int cursor);
