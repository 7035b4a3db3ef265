// Turning and side-roll statistics of track 1: the bottom turns of a section
// and the side-roll episodes of a section (console and numbered sample file),
// and for the whole track the turning histogram of the dives ("turnHist.txt")
// and the side-roll tables ("SR_ALL.txt", "SR_Hist.txt", "SR_Heading.txt").
//
// A sample is rolled when |roll| > 40 degrees; a turn is a rolled sample that
// is not ascending steeply (pitch not below -20 degrees). Scans stay inside
// the samples that may be read (TrackSeries::count).
#pragma once

#include <cstdio>

#include "TrackSeries.h"

// The bottom of the section from setPoint (the first sample from setPoint +
// 10 that no longer descends at more than 10 degrees, at most 100 on), the
// turning episodes from there to the cursor and the total heading change, on
// standard error. Times at the 5-Hz base rate over smoothFactor.
void reportBottomTurns(const TrackSeries& s, int setPoint, int cursor, int smoothFactor);

// The side-roll episodes of setPoint ... cursor: each one longer than 5 s is
// a line "<number> <episode> <setPoint s> <cursor s> <start s> <end s>" in
// file (when there is one), numbered on from firstNumber; each start is said
// as "S: <s> ". An episode still rolled at the cursor ends there. Returns the
// next number.
int writeSideRollEpisodes(FILE* file, const TrackSeries& s, float sampleRate, int setPoint,
                          int cursor, int firstNumber);

// The turns at the bottom of the first 50 dives below 50 m: mean roll, pitch
// and duration of each, then the count of turns per whole second of duration
// (0 ... 59), into "turnHist.txt".
void writeTurnHistogram(const TrackSeries& s, float secPerSample, int smoothFactor);

// The side-roll episodes of the whole track deeper than 25 m and level
// within 40 degrees (45 < |roll| <= 145, entered from |roll| <= 45, 6 to 99
// samples): their clock time, duration and median roll and pitch into
// "SR_ALL.txt", the count per 2-s duration into "SR_Hist.txt" and per
// 10-degree heading into "SR_Heading.txt" (also on standard error). The
// samples of each episode turn red in sampleColour (when given).
void writeSideRollTables(const TrackSeries& s, float (*sampleColour)[3], float secPerSample,
                         float tagOnHours);
