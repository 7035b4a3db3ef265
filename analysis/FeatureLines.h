// Lines about the cursor's sample for the numbered sample file: the north
// acceleration that follows it and the feature line of its dive.
#pragma once

#include <cstdio>
#include <string>

#include "SampleClock.h"
#include "TrackSeries.h"

class CFourier;
class acouSpeed;
class diveClasses;

// Samples of the fluking window whose spectrum the feature line measures
// (from cursor - 32); the transform given must be of this size.
constexpr int kFlukeWindowSamples = 64;

// The north acceleration of the cursor and the 100 samples after it (or to
// the last sample), "\t%3.3f " each, then the end of the line. Nothing
// without a file or a series.
void writeNorthAccel(FILE* file, const TrackSeries& s, int cursor);

// What the feature line reads besides the track's series.
struct FeatureSources {
  diveClasses* dives = nullptr;   // the dive list (null: the cursor is in no dive)
  bool categoriesLoaded = false;  // a category file was read: lunge record instead of spectrum
  acouSpeed* acou = nullptr;      // flow-noise speed record of the track (lunge record)
  CFourier* fourier = nullptr;    // kFlukeWindowSamples-point transform (null: centroid 0)
  float* spectrum = nullptr;      // its output, at least kFlukeWindowSamples / 2 + 1 values
  std::string category;           // name of the selected category
};

// The feature line of the cursor's dive: its number, clock hours at its
// start, duration and depth; then without categories the cursor's clock
// time, depth and the centroid (Hz) of the fluking spectrum around it, or
// with categories the lunge record of the speed values and the clock time
// and depth of its maximum; then the category name. Nothing without a file
// or with the cursor outside the samples.
void writeFeatureLine(FILE* file, const TrackSeries& s, const SampleClock& clock, int cursor,
                      const FeatureSources& src);
