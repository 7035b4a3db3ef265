// Tables of the whole of track 1, each created anew in the working
// directory: a heading histogram ("allHeadings.txt"), the spatial spread
// around the markers ("spatialStats.txt"), a georeferenced attitude table
// ("geoTimePRH.txt") and a run-length histogram of depth ("bin2D.txt").
//
// Scans stay inside the samples that may be read (TrackSeries::count);
// histogram values outside their bins are dropped.
#pragma once

#include "AnnotationInput.h"
#include "SampleClock.h"
#include "TrackSeries.h"

// Every 20th sample up to 50 before the end, by 10-degree bins of heading
// centred on multiples of 10 degrees.
void writeHeadingBins(const TrackSeries& s);

// For each marker after the first: its depth (m, positive down) and the
// horizontal distance (m) between the samples 150 s before and after it, for
// markers whose window lies inside the track. Says "SPATIAL STATS <markers>".
void writeSpatialStats(const TrackSeries& s, float secPerSample, const MarkerList& markers);

// Clock time (decimal hours), east and north (the track plus the fix
// origin), depth, pitch, roll and heading of every step-th sample before
// nSamples - 20; a step below 1 writes the first row only.
void writeGeoAttitude(const TrackSeries& s, int nSamples, double originEast, double originNorth,
                      const SampleClock& clock, float step);

// Runs of 5 or more samples within 1 m of the levels 0.99, 2.99 ... 28.99 m
// in setPoint ... cursor, counted by run length (5 ... 100 samples by 5) and
// level (0 ... 30 m by 1 m) into "bin2D.txt"; each level and run is said.
void writeDepthRuns(const TrackSeries& s, int setPoint, int cursor);
