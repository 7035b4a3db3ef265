// A synthetic raw record for the speed-model fit: an animal swimming level at
// 20 m depth along a gently curving course, its pitch oscillating with the
// fluking stroke (0.125 Hz at 2 samples/s) with a slowly varying amplitude.
//
// The tag sits square on the body (tag x starboard, y forward, z dorsal), so
// the calibration is gravityDir (0, 0, -1), horizH (1, 0, 0), horizK (0, 1, 0)
// with tagAzimuth 0, and each sample's references are the world east, north
// and up directions in tag coordinates. Dead reckoning then reproduces the
// course exactly; the speed comes from whatever model runs.
//
// Shared by the speed-model tests and the fit benchmark.
#pragma once

#include <cmath>

#include "SensorRecord.h"
#include "SessionSettings.h"
#include "TagCalibration.h"
#include "Track.h"
#include "constants.h"

namespace fluking_record {

constexpr float kSampleRate = 2.0f;   // samples per second
constexpr double kStrokeHz = 0.125;   // fluking frequency

// Fills trk (allocated here for n samples), its record's references
// `sensors` and the tag calibration, and sets gui's time base.
inline void build(SessionSettings& gui, Track& trk, SensorRecord& sensors,
                  TagCalibration& calibration, int n) {
  gui.record.sampleRate = kSampleRate;
  gui.record.secPerSample = 1.0f / kSampleRate;
  gui.record.declination = 0.0f;
  trk.allocTrackMem(n);
  trk.sampleInterval = 1.0f / kSampleRate;
  sensors.accelUnit = new float[n][3]();
  sensors.eastRef = new float[n][3]();
  sensors.northRef = new float[n][3]();
  sensors.magUnit = new float[n][3]();
  const float g[3] = {0.0f, 0.0f, -1.0f};
  const float h[3] = {1.0f, 0.0f, 0.0f};
  const float k[3] = {0.0f, 1.0f, 0.0f};
  calibration.setAxes(g, k, h);
  calibration.setTagAzimuth(0.0f);
  calibration.setCalibrated(true);
  for (int i = 0; i < n; ++i) {
    const double t = i / static_cast<double>(kSampleRate);  // s
    const double headingDeg = 40.0 * std::sin(2.0 * kPi * t / 900.0);
    const double amplitudeDeg = 7.0 + 3.0 * std::sin(2.0 * kPi * t / 1300.0);
    const double pitchDeg = amplitudeDeg * std::sin(2.0 * kPi * kStrokeHz * t);
    const double hd = headingDeg * kRadPerDeg;
    const double pd = pitchDeg * kRadPerDeg;
    // Body axes in the world: forward f, starboard s, dorsal u = s x f.
    const double f[3] = {std::sin(hd) * std::cos(pd), std::cos(hd) * std::cos(pd), -std::sin(pd)};
    const double s[3] = {std::cos(hd), -std::sin(hd), 0.0};
    const double u[3] = {std::sin(hd) * std::sin(pd), std::cos(hd) * std::sin(pd), std::cos(pd)};
    for (int c = 0; c < 3; ++c) {
      // World east (c = 0), north (1) and up (2) in tag coordinates.
      float* ref = c == 0   ? sensors.eastRef[i]
                   : c == 1 ? sensors.northRef[i]
                            : sensors.accelUnit[i];
      ref[0] = static_cast<float>(s[c]);
      ref[1] = static_cast<float>(f[c]);
      ref[2] = static_cast<float>(u[c]);
    }
    trk.z[i] = -20.0f;
  }
}

}  // namespace fluking_record
