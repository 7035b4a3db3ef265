// How a track is rebuilt from its record: the settings of the reconstruction
// and the state of the data set.
#pragma once

// dataState: state of the loaded data set.
enum { DATA_RAW = 25, DATA_CALIBRATED = 26, DATA_TRACK = 28 };

// How the track is rebuilt: the speed without a model, the fluking gain, the
// flow-noise speed law, and the state of the data set.
struct TrackSettings {
  float bottomZ = 0.0f;           // m, z of the deepest track sample (negative)
  float flukingGain = 1.0f;
  int dataState = DATA_RAW;
  bool azimuthFromCursor = false;
  bool georefShiftPending = false;
  bool speedFromSoundFile = false;
  float defaultSpeed = 0.5f;      // m/s, dead reckoning without a speed model
  float speedParms[3] = {-0.0394f, 0.9928f, -2.384f};  // flow-noise speed = a E^2 + b E + c
};
