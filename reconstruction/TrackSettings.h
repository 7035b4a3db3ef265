// How a track is rebuilt from its record: the settings of the reconstruction
// and the state of the data set.
#pragma once

// dataState: state of the loaded data set.
enum { DATA_RAW = 25, DATA_CALIBRATED = 26, DATA_TRACK = 28 };

// speedModel: which speed a raw record's track is dead-reckoned with.
//   SPEED_MODEL_ANIMAL: the constant speed until SetAz, then the animal's
//     model (fluking or dynamic acceleration);
//   SPEED_MODEL_DEPTH_RATE: the speed from the depth rate and the pitch on the
//     steep parts, its median elsewhere, computed again at every calibration,
//     typed azimuth and SetAz (Track::makeSpeedDepthRate).
enum { SPEED_MODEL_ANIMAL = 0, SPEED_MODEL_DEPTH_RATE = 1 };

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
  int speedModel = SPEED_MODEL_ANIMAL;  // SPEED_MODEL_*, key speed_model
  float speedParms[3] = {-0.0394f, 0.9928f, -2.384f};  // flow-noise speed = a E^2 + b E + c
};
