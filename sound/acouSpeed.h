// Flow-noise speed values of the current 24-s sound window of one track.
//
// One record per Track, made by the Track constructor and owned by it. The
// spectrogram writes speed values 0 ... from each refresh; value i belongs to
// timeStep * i seconds after the start of that refresh. The energy-to-speed
// law is speed = coefA * E^2 + coefB * E + coefC for a band energy E.
//
// The operations on the values (the speed law, the lunge filter and the lunge
// record) come with the sound procedures; this file holds the record itself.
#pragma once

constexpr int kAcouSpeedCount = 1200;  // speed values per sound window

class acouSpeed {
 public:
  float speed[kAcouSpeedCount] = {};  // m/s, value i at timeStep * i s after the refresh start
  float timeStep = 0.0f;              // s per value; 0 until the start-up copies the spectrogram's
  float coefA = 0.0f;  // speed law coefficients (from the shared record's speedParms)
  float coefB = 0.0f;
  float coefC = 0.0f;

  acouSpeed() = default;
};
