// Flow-noise speed values of the current 24-s sound window of one track.
//
// One record per Track, made by the Track constructor and owned by it. The
// spectrogram writes speed values 0 ... from each refresh (Spectrogram::calcSpeed,
// about 112 values at 96 kHz); value i belongs to timeStep * i seconds after
// the start of that refresh. Values above the last one written keep what an
// earlier refresh left (zeros before any refresh). The energy-to-speed law is
// speed = coefA * E^2 + coefB * E + coefC (m/s) for a band energy E
// (log-power units, 1.6 x the band energy of ten spectrogram columns).
//
// A value with no sound under it (past the last sound file, or a window the
// reader could not fill) has no speed: noSound[i] is set and speed[i] holds
// the no-value marker of the track's sound speed (-0.1 m/s). Such values are
// never averaged, filtered or charted.
#pragma once

#include <cstdio>

constexpr int kAcouSpeedCount = 1200;  // speed values per sound window
constexpr int kLungeWindow = 120;      // values the lunge filter reads (from value 0)

class acouSpeed {
 public:
  float speed[kAcouSpeedCount] = {};  // m/s, value i at timeStep * i s after the refresh start
  bool noSound[kAcouSpeedCount] = {}; // value i had no sound under it (no speed)
  float timeStep = 0.0f;              // s per value; 0 until the start-up copies the spectrogram's
  // Values the last refresh wrote (0 ... written - 1); those above hold an
  // earlier refresh's values. All count as written until a refresh says.
  int written = kAcouSpeedCount;
  float coefA = 0.0f;  // speed law coefficients (from the shared record's speedParms)
  float coefB = 0.0f;
  float coefC = 0.0f;

  acouSpeed() = default;

  // Stores speed value i from band energy e by the speed law (computed in
  // extended precision, stored as float). Every third value is echoed to
  // standard error. An i outside 0 ... 1199 is ignored. An energy that is
  // not a number (silence gives -inf) stores no value, as setNoSound.
  void calcSpeed(int i, float e);
  // Value i has no sound under it: no speed (echoed like calcSpeed).
  void setNoSound(int i);
  // True when value i holds a speed (a finite value with sound under it).
  bool hasValue(int i) const;

  // Lunge filter over values 0 ... 119: at each position the value minus the
  // mean of the next w - 1 values, w = (int)(8 / timeStep) (the values of 8 s).
  // t0: s after tag-on of value 0; tLunge receives t0 + best position x
  // timeStep. Returns the filter maximum (0 when no position gives a positive
  // sum); positions whose window holds a value without speed (no sound) are
  // passed over. Without a usable time step (w below 2 or above 120) nothing is
  // filtered: the result is 0 and tLunge = t0.
  float filter(float t0, float& tLunge);

  // Largest value among 2 ... 59 and the smallest from it on (at most 20
  // values, none after value 30); with log set, stream (when not null) gets the
  // maximum, the minimum and their difference. Returns the position of the
  // maximum. Values without speed are passed over; with none among 2 ... 59
  // the maximum and minimum are the no-value marker (-0.1) at position 2.
  int recordLunge(FILE* stream, bool log);
};
