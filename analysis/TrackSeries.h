// The per-sample series of a track that the analysis scans, read only, and
// how many samples of them may be read.
//
// Units and frames: x east, y north, z = -depth, metres; heading, pitch
// (positive nose down) and roll in degrees; rates in degrees per second.
#pragma once

class Track;

struct TrackSeries {
  int count = 0;  // samples of each series that may be read
  const float* x = nullptr;
  const float* y = nullptr;
  const float* z = nullptr;
  const float* heading = nullptr;
  const float* pitch = nullptr;
  const float* roll = nullptr;
  const float* headingRate = nullptr;
  const float* pitchRate = nullptr;
  const float* northAccel = nullptr;   // second acceleration series
  const float* flukeSignal = nullptr;  // fluking signal (rate of change of pitchRate)
};

// The series of track over the samples that exist: nSamples and the track's
// allocation, whichever is smaller, never below 0. Without a track: none.
TrackSeries trackSeries(const Track* track, int nSamples);
