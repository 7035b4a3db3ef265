/*
 * Builds a read-only view of a track by copying its series pointers, not their data, so the view
 * is usable only while the track's arrays live.
 */
#include "TrackSeries.h"

#include <algorithm>

#include "Track.h"

TrackSeries trackSeries(const Track* track, int nSamples) {
  TrackSeries s;
  if (track == nullptr) return s;
  s.count = std::max(0, std::min(nSamples, track->sampleCount));
  s.x = track->x;
  s.y = track->y;
  s.z = track->z;
  s.heading = track->heading;
  s.pitch = track->pitch;
  s.roll = track->roll;
  s.headingRate = track->headingRate;
  s.pitchRate = track->pitchRate;
  s.northAccel = track->northAccel;
  s.flukeSignal = track->flukeSignal;
  return s;
}
