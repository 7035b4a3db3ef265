// Shared run of the raw-layout fuzz targets. The targets work in a private
// folder (the loaders read and write fixed names there) and split the input
// into the files one layout needs (trackFuzzSupport.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SensorRecord.h"
#include "SessionSettings.h"
#include "TagCalibration.h"
#include "Track.h"
#include "trackFuzzSupport.h"

namespace rawfuzz {

// The decimation factor an input byte picks: 1 ... 8 for half the values, the
// rest spread from 9 up to 10000, the largest factor the configuration takes
// (a window of 2k samples, far beyond what small inputs hold).
inline int decimationFactor(uint8_t b) {
  if (b < 128) return 1 + b % 8;
  return static_cast<int>(std::lround(9.0 * std::pow(10000.0 / 9.0, (b - 128) / 127.0)));
}

// Runs the whole raw load of one layout with decimation factor k, as the
// start-up does: the layout's reader, then the first track state.
inline void loadLayout(const char* name, int fileNumber, int layout, int k) {
  SessionSettings gui;
  gui.record.rawSmooth = k;
  gui.record.rawSampleRate = 10.0f;
  Track* t = new Track(&gui.record, &gui.track, 0);
  SensorRecord sensors;
  TagCalibration calibration;
  RawRecord rec = readRawRecord(rawReadRequest(name, fileNumber, gui.record), layout);
  applyArchiveStatements(rec.statements, gui.record);
  const int count = startRawTrack(*t, sensors, calibration, rec, name);
  // Every sample the load claims to hold is there, and finite: a value the
  // file gave that is no number never reaches the track.
  for (int i = 0; i < count; ++i) {
    float v[] = {t->x[i], t->z[i], t->dynAccel[i]};
    for (float x : v)
      if (!std::isfinite(x)) std::abort();
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(sensors.accelUnit[i][c]) || !std::isfinite(sensors.magUnit[i][c]) ||
          !std::isfinite(sensors.eastRef[i][c]) || !std::isfinite(sensors.northRef[i][c]))
        std::abort();
    }
  }
  delete t;
}

}  // namespace rawfuzz
