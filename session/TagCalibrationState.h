// The tag frame's calibration state of a session beyond the track's own frame.
#pragma once

// The tag frame's calibration state of track 1 beyond the track's own frame.
struct TagCalibrationState {
  // tag_azimuth of the configuration: set at the first calibration.
  bool configAzimuthGiven = false;
  float configAzimuth = 0.0f;     // degrees, reduced to -180 ... 180
  int tagCalibrations = 0;        // calibrations of track 1 so far
};
