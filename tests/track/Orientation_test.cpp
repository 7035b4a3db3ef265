// Body axes, angles, rates, ribbon and tag-frame calibration of a Track,
// on small hand-built tracks.
//
// World: x east, y north, z up (m). Body axes stored by dead reckoning:
// forward, dorsal and lateral = port. Angles in degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "SessionSettings.h"
#include "Matrix.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "constants.h"

namespace {

// Body axes in the world for heading, pitch (nose-down), roll (starboard
// down), degrees: R = Rz(-h) Rx(-p) Ry(r) applied to starboard, forward and
// dorsal; port = -starboard.
void bodyAxes(double h, double p, double r, float fwd[3], float port[3], float dors[3]) {
  const double ch = std::cos(h * kRadPerDeg), sh = std::sin(h * kRadPerDeg);
  const double cp = std::cos(p * kRadPerDeg), sp = std::sin(p * kRadPerDeg);
  const double cr = std::cos(r * kRadPerDeg), sr = std::sin(r * kRadPerDeg);
  // Columns of R.
  const double starboard[3] = {ch * cr - sh * sp * sr, -sh * cr - ch * sp * sr, -cp * sr};
  const double forward[3] = {sh * cp, ch * cp, -sp};
  const double dorsal[3] = {ch * sr + sh * sp * cr, -sh * sr + ch * sp * cr, cp * cr};
  for (int c = 0; c < 3; ++c) {
    fwd[c] = static_cast<float>(forward[c]);
    port[c] = static_cast<float>(-starboard[c]);
    dors[c] = static_cast<float>(dorsal[c]);
  }
}

// Calibration axes of a tag lying level with its x axis east: gravity down,
// horizK north, horizH east (tag coordinates).
const float kDown[3] = {0, 0, -1};
const float kNorth[3] = {0, 1, 0};
const float kEast[3] = {1, 0, 0};

void set3(float v[3], float a, float b, float c) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
}

class OrientationTest : public ::testing::Test {
 protected:
  // A track of n samples; with raw references when raw is set.
  void make(int n, bool raw = true) {
    testing::internal::CaptureStderr();
    track = new Track(&gui.record, &gui.track, 0);
    track->allocTrackMem(n);
    testing::internal::GetCapturedStderr();
    // The track's record and calibration start anew with it.
    sensors.clear();
    calibration = TagCalibration();
    if (raw) {
      sensors.accelUnit = new float[n][3]();
      sensors.magUnit = new float[n][3]();
      sensors.eastRef = new float[n][3]();
      sensors.northRef = new float[n][3]();
    }
    track->sampleInterval = 0.2f;
    gui.record.sampleRate = 5.0f;
  }

  // Tag axes aligned with world east, north, up, and a frame whose forward,
  // lateral (starboard) and up rows are tag y, x and z.
  void alignedReferences() {
    for (int i = 0; i < track->sampleCount; ++i) {
      set3(sensors.eastRef[i], 1, 0, 0);
      set3(sensors.northRef[i], 0, 1, 0);
      set3(sensors.accelUnit[i], 0, 0, 1);
      set3(sensors.magUnit[i], 0, 0.5f, -0.866f);
    }
    calibration.setAxes(kDown, kNorth, kEast);
    calibration.setCalibrated(true);
  }

  // Sensor sample i of a level-or-not animal (tag fixed on the body) for
  // heading (magnetic), pitch and roll in degrees, field inclination 60
  // degrees: the left-handed tag triad and the references formed from it as
  // the raw loader forms them.
  void sensorSample(int i, double h, double p, double r) {
    float fwd[3], port[3], dors[3];
    bodyAxes(h, p, r, fwd, port, dors);
    const double inc = 60.0 * kRadPerDeg;
    const double up[3] = {0.0, 0.0, 1.0};
    const double field[3] = {0.0, std::cos(inc), -std::sin(inc)};
    float a[3], m[3];
    // Body components (starboard, forward, dorsal) with the forward one
    // negated: a left-handed triad.
    const float sb[3] = {-port[0], -port[1], -port[2]};
    auto comps = [&](const double w[3], float out[3]) {
      out[0] = static_cast<float>(sb[0] * w[0] + sb[1] * w[1] + sb[2] * w[2]);
      out[1] = static_cast<float>(-(fwd[0] * w[0] + fwd[1] * w[1] + fwd[2] * w[2]));
      out[2] = static_cast<float>(dors[0] * w[0] + dors[1] * w[1] + dors[2] * w[2]);
    };
    comps(up, a);
    comps(field, m);
    TwMatrix::Normalize3(a);
    TwMatrix::Normalize3(m);
    for (int c = 0; c < 3; ++c) {
      sensors.accelUnit[i][c] = a[c];
      sensors.magUnit[i][c] = m[c];
    }
    TwMatrix::crossProd(a, m, sensors.eastRef[i]);
    float n[3];
    TwMatrix::crossProd(a, sensors.eastRef[i], n);
    set3(sensors.northRef[i], -n[0], -n[1], -n[2]);
  }

  void TearDown() override { delete track; }

  SessionSettings gui;
  Track* track = nullptr;
  SensorRecord sensors;        // the raw references of track (raw tracks)
  TagCalibration calibration;  // the tag calibration of track
};

// ---- dead reckoning -------------------------------------------------------

TEST_F(OrientationTest, DefineTrackStepsAlongTheUnitForwardAxis) {
  struct Case {
    float declination;  // degrees
    float model;        // m/s of modelSpeed, < 0: no speed model
    float fwd[3];       // expected forward axis
    float port[3];      // expected lateral axis (port side)
    float step[2];      // expected step per sample, m
  };
  const Case cases[] = {
      {0.0f, -1.0f, {0, 1, 0}, {-1, 0, 0}, {0.0f, 0.1f}},  // 0.5 m/s for 0.2 s north
      {90.0f, -1.0f, {1, 0, 0}, {0, 1, 0}, {0.1f, 0.0f}},  // the same heading turned east
      {0.0f, 2.0f, {0, 1, 0}, {-1, 0, 0}, {0.0f, 0.4f}},   // the model's speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "declination " << c.declination << " model " << c.model);
    make(5);
    alignedReferences();
    gui.record.declination = c.declination;
    gui.track.defaultSpeed = 0.5f;
    gui.track.georefShiftPending = true;
    for (int i = 0; i < 5; ++i) {
      track->z[i] = -3.0f - i;
      track->modelSpeed[i] = c.model;
    }
    track->speedModelActive = c.model >= 0.0f;
    track->defineTrack(sensors, calibration, 0, 5);
    for (int i = 0; i < 5; ++i) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(track->axes.forward[i][k], c.fwd[k], 1e-6) << "sample " << i;
        EXPECT_NEAR(track->axes.lateral[i][k], c.port[k], 1e-6) << "sample " << i;
      }
      EXPECT_NEAR(track->axes.dorsal[i][2], 1.0f, 1e-6);
      // The stored position is the one before the sample's own step.
      EXPECT_NEAR(track->x[i], i * c.step[0], 1e-5) << "sample " << i;
      EXPECT_NEAR(track->y[i], i * c.step[1], 1e-5) << "sample " << i;
      EXPECT_EQ(track->z[i], -3.0f - i) << "z is never integrated";
    }
    EXPECT_NEAR(track->heading[2], c.declination, 1e-4);
    delete track;
    track = nullptr;
  }
}

TEST_F(OrientationTest, DefineTrackStartsAtTheOriginOnlyBeforeTheGeoreferencingShift) {
  struct Case {
    bool pending;  // georefShiftPending
    int start;
    float x0, y0;  // expected position at start, m
  };
  const Case cases[] = {
      {true, 0, 0.0f, 0.0f},      {true, 20, 0.0f, 0.0f},     {true, 21, 121.0f, 221.0f},
      {false, 0, 100.0f, 200.0f}, {false, 5, 105.0f, 205.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pending " << c.pending << " start " << c.start);
    make(30);
    alignedReferences();
    gui.track.defaultSpeed = 0.5f;
    gui.track.georefShiftPending = c.pending;
    for (int i = 0; i < 30; ++i) {
      track->x[i] = 100.0f + i;
      track->y[i] = 200.0f + i;
      set3(track->axes.forward[i], 1, 0, 0);  // east, before the rebuild
    }
    track->defineTrack(sensors, calibration, c.start, 30);
    EXPECT_FLOAT_EQ(track->x[c.start], c.x0);
    EXPECT_FLOAT_EQ(track->y[c.start], c.y0);
    EXPECT_NEAR(track->y[c.start + 1], c.y0 + 0.1f, 1e-4);
    EXPECT_NEAR(track->y[29], c.y0 + (29 - c.start) * 0.1f, 1e-3);
    if (c.start > 0) {
      // Positions and axes before the start stay; angles are recomputed from 0.
      EXPECT_EQ(track->x[c.start - 1], 100.0f + c.start - 1);
      EXPECT_EQ(track->axes.forward[0][0], 1.0f);
      EXPECT_FLOAT_EQ(track->heading[0], 90.0f);
    }
    EXPECT_FLOAT_EQ(track->heading[29], 0.0f);
    delete track;
    track = nullptr;
  }
}

TEST_F(OrientationTest, RebuildOfAnyStretchMatchesTheWholeRebuildSampleForSample) {
  // An animal turning, pitching and rolling over a few hundred samples (the
  // rebuild works through the track in groups of samples, so stretches that
  // start and end anywhere must give the same samples as a whole rebuild).
  const int n = 301;
  make(n);
  gui.track.defaultSpeed = 1.5f;
  gui.record.declination = 10.0f;
  gui.track.georefShiftPending = false;
  auto angles = [](int i, double out[3]) {
    const bool level = i < 40;
    out[0] = level ? 0.0 : 170.0 * std::sin(i / 37.0);  // heading, magnetic
    out[1] = level ? 0.0 : 60.0 * std::sin(i / 11.0);    // pitch
    out[2] = level ? 0.0 : 80.0 * std::sin(i / 7.0);     // roll
  };
  for (int i = 0; i < n; ++i) {
    double hpr[3];
    angles(i, hpr);
    sensorSample(i, hpr[0], hpr[1], hpr[2]);
    track->z[i] = -5.0f - 0.01f * i;
  }
  testing::internal::CaptureStderr();
  ASSERT_TRUE(track->SetGrav(sensors, calibration, 5, 35));  // the whole rebuild
  testing::internal::GetCapturedStderr();

  // The whole rebuild against the animal's angles (true heading = magnetic +
  // declination) and the rates against the axes they are measured on.
  for (int i = 0; i < n; ++i) {
    double hpr[3];
    angles(i, hpr);
    SCOPED_TRACE(testing::Message() << "sample " << i);
    EXPECT_NEAR(std::remainder(track->heading[i] - (hpr[0] + 10.0), 360.0), 0.0, 2e-3);
    EXPECT_NEAR(track->pitch[i], hpr[1], 2e-3);
    EXPECT_NEAR(track->roll[i], hpr[2], 2e-3);
    if (i == 0 || i == n - 1) continue;
    const float* prev = track->axes.forward[i - 1];
    auto dot = [prev](const float v[3]) {
      return static_cast<double>(prev[0]) * v[0] + static_cast<double>(prev[1]) * v[1] +
             static_cast<double>(prev[2]) * v[2];
    };
    const double c = dot(track->axes.forward[i]);
    const double pitchStep = std::atan2(dot(track->axes.dorsal[i]), c);  // rad per sample
    const double yawStep = std::atan2(dot(track->axes.lateral[i]), c);
    EXPECT_NEAR(track->yawRate[i], 5.0 * yawStep * kDegPerRad, 1e-3);
    EXPECT_NEAR(track->pitchRate[i], std::fabs(pitchStep) > 0.4 ? 0.0 : 5.0 * pitchStep * kDegPerRad,
                1e-3);
  }

  // Every series the rebuild writes: floats per sample, and whether it is a
  // rate (measured over samples 0 ... end - 2 of every rebuild).
  struct Series {
    const char* name;
    float* (*of)(Track&);
    int width;
    bool rate;
    std::vector<float> whole;
  };
  std::vector<Series> series = {
      {"x", [](Track& t) { return t.x; }, 1, false, {}},
      {"y", [](Track& t) { return t.y; }, 1, false, {}},
      {"heading", [](Track& t) { return t.heading; }, 1, false, {}},
      {"pitch", [](Track& t) { return t.pitch; }, 1, false, {}},
      {"roll", [](Track& t) { return t.roll; }, 1, false, {}},
      {"forward", [](Track& t) { return &t.axes.forward[0][0]; }, 3, false, {}},
      {"lateral", [](Track& t) { return &t.axes.lateral[0][0]; }, 3, false, {}},
      {"dorsal", [](Track& t) { return &t.axes.dorsal[0][0]; }, 3, false, {}},
      {"pitchRate", [](Track& t) { return t.pitchRate; }, 1, true, {}},
      {"yawRate", [](Track& t) { return t.yawRate; }, 1, true, {}},
  };
  for (Series& s : series) s.whole.assign(s.of(*track), s.of(*track) + n * s.width);
  const std::pair<int, int> stretches[] = {{0, n},     {1, n},      {63, 200}, {64, 129},
                                           {130, 131}, {n - 1, n}, {250, 260}};
  for (const auto& st : stretches) {
    SCOPED_TRACE(testing::Message() << "stretch " << st.first << " ... " << st.second);
    track->defineTrack(sensors, calibration, st.first, st.second);
    for (const Series& s : series) {
      const int from = s.rate ? 0 : st.first;
      const int to = s.rate ? st.second - 1 : st.second;
      const float* got = s.of(*track);
      for (int k = from * s.width; k < to * s.width; ++k)
        ASSERT_EQ(got[k], s.whole[k]) << s.name << " of sample " << k / s.width;
    }
  }
}

// ---- angles ------------------------------------------------------------------

TEST_F(OrientationTest, EulerFromFrameReadsHeadingPitchAndRollOfPortAxes) {
  const double angles[][3] = {
      {0, 0, 0}, {30, 20, 0}, {-120, -45, 30}, {170, 10, -60}, {90, 0, 45}, {-90, 60, 120},
  };
  const int n = sizeof angles / sizeof angles[0];
  make(n + 1, false);
  for (int i = 0; i < n; ++i)
    bodyAxes(angles[i][0], angles[i][1], angles[i][2], track->axes.forward[i],
             track->axes.lateral[i], track->axes.dorsal[i]);
  // A unit forward axis rounded just beyond straight down.
  set3(track->axes.forward[n], 0.0f, 1e-8f, -1.0000001f);
  set3(track->axes.dorsal[n], 0.0f, 1.0f, 0.0f);
  track->EulerFromFrame(n + 1);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(testing::Message() << angles[i][0] << " " << angles[i][1] << " " << angles[i][2]);
    EXPECT_NEAR(track->heading[i], angles[i][0], 1e-3);
    EXPECT_NEAR(track->pitch[i], angles[i][1], 1e-3);
    EXPECT_NEAR(track->roll[i], angles[i][2], 1e-3);
  }
  EXPECT_FLOAT_EQ(track->pitch[n], 90.0f) << "no NaN for |forward.z| rounded above 1";
}

// Heading and roll come from a fast single-precision arc tangent; it must
// agree with the library's atan2f over the whole plane: every octant, the axes
// with both signs of zero, subnormal and huge components, extreme ratios,
// infinities and NaN.
TEST_F(OrientationTest, EulerFromFrameArcTangentMatchesTheLibraryEverywhere) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float fmin = std::numeric_limits<float>::min();
  const float fmax = std::numeric_limits<float>::max();
  std::vector<std::pair<float, float>> pairs = {
      {0.0f, 0.0f},     {-0.0f, 0.0f},     {0.0f, -0.0f},    {-0.0f, -0.0f},  {1.0f, 0.0f},
      {-1.0f, 0.0f},    {1.0f, -0.0f},     {-1.0f, -0.0f},   {0.0f, 1.0f},    {-0.0f, 1.0f},
      {0.0f, -1.0f},    {-0.0f, -1.0f},    {fmin, fmin},     {-fmin, -fmin},  {1e-31f, 2e-31f},
      {3 * tiny, -tiny}, {tiny, 0.0f},     {1e30f, 1e-30f},  {1e-30f, -1e30f}, {fmax, fmax},
      {fmax, -fmax},    {-fmax, tiny},     {tiny, -fmax},    {inf, inf},      {-inf, -inf},
      {inf, 1.0f},      {1.0f, -inf},      {-1.0f, inf},     {nan, 1.0f},     {1.0f, nan},
      {0.0f, nan},      {nan, 0.0f}};
  // A sweep of angles at scales from subnormal to near the largest float.
  for (double scale : {1e-40, 1e-20, 1.0, 1e20, 1e37})
    for (int k = 0; k < 720; ++k) {
      const double a = (k + 0.37) * kPi / 360.0 - kPi;
      pairs.emplace_back(static_cast<float>(scale * std::sin(a)),
                         static_cast<float>(scale * std::cos(a)));
    }
  const int n = static_cast<int>(pairs.size());
  make(n, false);
  for (int i = 0; i < n; ++i) {
    // heading = atan2(forward.x, forward.y), roll = atan2(lateral.z, dorsal.z)
    set3(track->axes.forward[i], pairs[i].first, pairs[i].second, 0.0f);
    set3(track->axes.lateral[i], 0.0f, 0.0f, pairs[i].first);
    set3(track->axes.dorsal[i], 0.0f, 0.0f, pairs[i].second);
  }
  track->EulerFromFrame(n);
  // 3e-7 rad of the arc tangent plus the float rounding of the degrees (near
  // 180 one unit in the last place is 1.5e-5) on both sides.
  const double tol = 3e-7 * kDegPerRad + 3.1e-5;  // degrees
  for (int i = 0; i < n; ++i) {
    const float y = pairs[i].first, x = pairs[i].second;
    SCOPED_TRACE(testing::Message() << "atan2(" << y << ", " << x << ")" << (std::signbit(y) ? " y<0" : "")
                                    << (std::signbit(x) ? " x<0" : ""));
    const float want = static_cast<float>(std::atan2(y, x) * kDegPerRad);
    for (float got : {track->heading[i], track->roll[i]}) {
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << got;
      } else {
        EXPECT_NEAR(got, want, tol);
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << got;
      }
    }
  }
}

// ---- rates -----------------------------------------------------------------

TEST_F(OrientationTest, MakeTrackAnglesMeasuresTurnsBetweenForwardAxes) {
  // Samples: level north; a level right turn of 0.5 rad; nose up 0.1 rad;
  // nose up 0.5 rad more; the last sample.
  const double step = 0.5 * kDegPerRad, nod = 0.1 * kDegPerRad;
  const double hpr[5][3] = {
      {0, 0, 0}, {step, 0, 0}, {step, -nod, 0}, {step, -nod - step, 0}, {step, -nod - step, 0}};
  make(5, false);
  gui.record.sampleRate = 2.0f;
  for (int i = 0; i < 5; ++i)
    bodyAxes(hpr[i][0], hpr[i][1], hpr[i][2], track->axes.forward[i], track->axes.lateral[i],
             track->axes.dorsal[i]);
  track->makeTrackAngles(5);
  const float perRad = static_cast<float>(2.0 * kDegPerRad);  // deg/s per rad per sample
  // The first sample is measured against (1, 0, 0): a quarter turn to port.
  EXPECT_NEAR(track->yawRate[0], -0.5f * static_cast<float>(kPi) * perRad, 1e-2);
  EXPECT_NEAR(track->pitchRate[0], 0.0f, 1e-4);
  EXPECT_NEAR(track->yawRate[1], 0.5f * perRad, 1e-3) << "turning to starboard is positive";
  EXPECT_NEAR(track->pitchRate[1], 0.0f, 1e-3);
  EXPECT_NEAR(track->pitchRate[2], -0.1f * perRad, 1e-3) << "nose up is negative";
  EXPECT_EQ(track->pitchRate[3], 0.0f) << "a pitch step beyond 0.4 rad is dropped";
  EXPECT_NEAR(track->yawRate[3], 0.0f, 1e-3);
  EXPECT_EQ(track->pitchRate[4], 0.0f);
  EXPECT_EQ(track->yawRate[4], 0.0f);
  // Fluking signal: central difference of the pitch rate over 1 s.
  EXPECT_EQ(track->flukeSignal[0], 0.0f);
  EXPECT_NEAR(track->flukeSignal[1], -0.1f * perRad, 1e-3);
  EXPECT_NEAR(track->flukeSignal[2], 0.0f, 1e-3);
  EXPECT_NEAR(track->flukeSignal[3], 0.1f * perRad, 1e-3);
  EXPECT_EQ(track->flukeSignal[4], 0.0f);
}

TEST_F(OrientationTest, YawRateIsNotLimited) {
  make(3, false);
  gui.record.sampleRate = 1.0f;
  bodyAxes(0, 0, 0, track->axes.forward[0], track->axes.lateral[0], track->axes.dorsal[0]);
  bodyAxes(120, 0, 0, track->axes.forward[1], track->axes.lateral[1], track->axes.dorsal[1]);
  track->makeTrackAngles(3);
  EXPECT_NEAR(track->yawRate[1], 120.0f, 1e-3);
  EXPECT_NEAR(track->pitchRate[1], 0.0f, 1e-3);
}

TEST_F(OrientationTest, DifferentiateClipsLargeRatesIntoTheExistingArray) {
  struct Case {
    float sampleRate;     // Hz
    float before, after;  // the series steps from before to after
    float atJump;         // expected value next to the step
  };
  const Case cases[] = {
      {2.0f, 179.0f, -179.0f, 0.0f},    // -358 per s: dropped
      {0.2f, 179.0f, -179.0f, -35.8f},  // -35.8 per s: kept
      {1.0f, 0.0f, 80.0f, 40.0f},       // exactly 40 per s: kept
      {1.0f, 0.0f, 80.01f, 0.0f},       // just above: dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "sampleRate " << c.sampleRate << " step " << c.before << " -> " << c.after);
    make(6, false);
    gui.record.sampleRate = c.sampleRate;
    const float series[6] = {c.before, c.before, c.before, c.after, c.after, c.after};
    float* result = track->headingRate;
    for (int i = 0; i < 6; ++i) result[i] = 99.0f;
    track->differentiate(6, series, track->headingRate);
    ASSERT_EQ(track->headingRate, result) << "written in place";
    const float want[6] = {0.0f, 0.0f, c.atJump, c.atJump, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(result[i], want[i], 1e-4) << "sample " << i;
    delete track;
    track = nullptr;
  }
}

// A track made without the series gets one on first use, sized for the whole
// track: the scene and the models read it up to sampleCount (AddressSanitizer
// reports the read below when it is sized by the rebuilt count only).
TEST_F(OrientationTest, DifferentiateAllocatesAWholeTrackSeriesOnFirstUse) {
  make(8, false);
  delete[] track->flukeSignal;
  track->flukeSignal = nullptr;
  track->makeTrackAngles(4);
  ASSERT_NE(track->flukeSignal, nullptr);
  for (int i = 0; i < track->sampleCount; ++i) EXPECT_EQ(track->flukeSignal[i], 0.0f) << i;
}

TEST_F(OrientationTest, SeriesShorterThanThreeSamplesAreLeftAlone) {
  make(4, false);
  for (int i = 0; i < 4; ++i) {
    track->pitchRate[i] = 99.0f;
    track->yawRate[i] = 99.0f;
    track->headingRate[i] = 99.0f;
    track->flukeSignal[i] = 99.0f;
  }
  const float series[2] = {1.0f, 50.0f};
  track->differentiate(2, series, track->headingRate);
  track->makeTrackAngles(2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(track->pitchRate[i], 99.0f);
    EXPECT_EQ(track->yawRate[i], 99.0f);
    EXPECT_EQ(track->headingRate[i], 99.0f);
    EXPECT_EQ(track->flukeSignal[i], 99.0f);
  }
}

TEST_F(OrientationTest, RollBeyondFortyDegreesColoursTheSampleYellow) {
  const float rolls[] = {40.0f, 40.01f, -40.0f, -40.01f, 0.0f};
  const bool yellow[] = {false, true, false, true, false};
  make(6, false);
  for (int i = 0; i < 5; ++i) track->roll[i] = rolls[i];
  track->roll[5] = 90.0f;
  set3(track->ribbon.sampleColour[5], 0.1f, 0.2f, 0.3f);
  track->makeTrackAngles(6);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "roll " << rolls[i]);
    const float* want = yellow[i] ? nullptr : track->ribbon.trackColour;
    const float yellowRgb[3] = {1.0f, 1.0f, 0.0f};
    if (want == nullptr) want = yellowRgb;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(track->ribbon.sampleColour[i][k], want[k]);
  }
  EXPECT_EQ(track->ribbon.sampleColour[5][0], 0.1f) << "the last sample keeps its colour";
}

// ---- ribbon ------------------------------------------------------------------

TEST_F(OrientationTest, MakeTrackBoxBuildsEdgesAndTheFlukingLine) {
  make(4, false);
  gui.track.flukingGain = 1.5f;  // 0.3 m per unit of fluking signal
  const float fluke[3] = {5.0f, 0.0f, -1.0f};
  for (int i = 0; i < 4; ++i) {
    set3(track->axes.lateral[i], 0.6f, 0.8f, 0.0f);
    set3(track->axes.dorsal[i], 0.0f, 0.0f, 1.0f);
    track->x[i] = 1.0f;
    track->y[i] = 2.0f;
    track->z[i] = -3.0f;
    track->flukeSignal[i] = i < 3 ? fluke[i] : 7.0f;
  }
  ASSERT_EQ(track->ribbon.ribbonHalfWidth, 2.0f);
  ASSERT_EQ(track->ribbon.ribbonDepth, 1.0f);
  track->makeTrackBox(0, 3);
  const float top1[3] = {2.2f, 3.6f, -3.0f}, top2[3] = {-0.2f, 0.4f, -3.0f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(track->ribbon.ribbonTop1[0][k], top1[k], 1e-5);
    EXPECT_NEAR(track->ribbon.ribbonBottom1[0][k], top1[k] - (k == 2 ? 1.0f : 0.0f), 1e-5);
    EXPECT_NEAR(track->ribbon.ribbonTop2[0][k], top2[k], 1e-5);
    EXPECT_NEAR(track->ribbon.ribbonBottom2[0][k], top2[k] - (k == 2 ? 1.0f : 0.0f), 1e-5);
  }
  EXPECT_NEAR(track->ribbon.flukePoint[0][2], -3.0f + 5.0f * 0.3f, 1e-5);
  EXPECT_NEAR(track->ribbon.flukePoint[2][2], -3.0f - 0.3f, 1e-5);
  const float warm[3] = {1.0f, 0.3f, 0.0f}, cool[3] = {0.0f, 1.0f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(track->ribbon.flukeColour[0][k], warm[k]);
    EXPECT_EQ(track->ribbon.flukeColour[1][k], cool[k]) << "a fluking signal of exactly 0";
    EXPECT_EQ(track->ribbon.flukeColour[2][k], cool[k]);
    EXPECT_EQ(track->ribbon.ribbonTop1[3][k], 0.0f) << "samples from end on are not touched";
  }
}

// ---- tag frame ---------------------------------------------------------------

TEST_F(OrientationTest, AnteriorRotTurnsTheFrameAboutTheUpAxis) {
  make(3);
  calibration.setAxes(kDown, kNorth, kEast);
  const struct {
    float azimuth;
    float fwd[3], lat[3];
  } cases[] = {{0.0f, {0, 1, 0}, {1, 0, 0}},
               {90.0f, {1, 0, 0}, {0, -1, 0}},
               {-90.0f, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& c : cases) {
    calibration.setTagAzimuth(c.azimuth);
    calibration.anteriorRot();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(calibration.tagToAnimal()[0][k], c.fwd[k], 1e-6) << "azimuth " << c.azimuth;
      EXPECT_NEAR(calibration.tagToAnimal()[1][k], c.lat[k], 1e-6) << "azimuth " << c.azimuth;
      EXPECT_EQ(calibration.tagToAnimal()[2][k], -calibration.gravityDir()[k]);
    }
  }
}

TEST_F(OrientationTest, SetGravCalibratesOnTheStretchAndRebuilds) {
  struct Case {
    bool fromCursor;  // azimuthFromCursor
    bool pending;     // georefShiftPending
    int rebuildFrom;  // expected first rebuilt sample
    float y0;         // expected y there, m
  };
  const Case cases[] = {
      {false, true, 0, 0.0f}, {false, false, 0, 200.0f}, {true, true, 30, 230.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fromCursor " << c.fromCursor << " pending " << c.pending);
    make(40);
    gui.track.azimuthFromCursor = c.fromCursor;
    gui.track.georefShiftPending = c.pending;
    gui.track.defaultSpeed = 0.5f;
    for (int i = 0; i < 40; ++i) {
      sensorSample(i, 0.0, 0.0, 0.0);  // level, heading magnetic north
      track->x[i] = 100.0f + i;
      track->y[i] = 200.0f + i;
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(track->SetGrav(sensors, calibration, 10, 30));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("DBG " + std::to_string(c.rebuildFrom) + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Track Made \n"), std::string::npos) << err;
    EXPECT_TRUE(calibration.calibrated());
    EXPECT_NEAR(calibration.gravityDir()[2], -1.0f, 1e-6);
    const int s = c.rebuildFrom;
    EXPECT_FLOAT_EQ(track->y[s], c.y0);
    EXPECT_NEAR(track->y[39], c.y0 + (39 - s) * 0.1f, 1e-3);
    EXPECT_NEAR(track->axes.forward[39][1], 1.0f, 1e-6);
    EXPECT_NEAR(track->heading[39], 0.0f, 1e-3);
    EXPECT_NEAR(track->pitch[39], 0.0f, 1e-3);
    EXPECT_NEAR(track->roll[39], 0.0f, 1e-3);
    EXPECT_NEAR(track->axes.lateral[39][0], -1.0f, 1e-6) << "lateral is port";
    EXPECT_NEAR(track->ribbon.ribbonTop1[39][0], track->x[39] - 2.0f, 1e-4) << "ribbon rebuilt";
    if (s > 0) {
      EXPECT_EQ(track->y[s - 1], 200.0f + s - 1);
    }
    delete track;
    track = nullptr;
  }
}

TEST_F(OrientationTest, SetGravRefusesAStretchWithoutDirection) {
  struct Case {
    const char* name;
    int start, end;
    bool opposite;  // samples 10 and 11 read opposite accelerations
    bool raw;       // the track has raw references
    const char* message;
  };
  const Case cases[] = {
      {"empty", 20, 20, false, true, "CALIBRATION STRETCH EMPTY"},
      {"reversed", 30, 10, false, true, "CALIBRATION STRETCH EMPTY"},
      {"beyond the track", 40, 60, false, true, "CALIBRATION STRETCH EMPTY"},
      {"zero sum", 10, 12, true, true, "CALIBRATION STRETCH HAS NO DIRECTION"},
      {"no raw data", 10, 30, false, false, "NO RAW SENSOR DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(40, c.raw);
    if (c.raw) {
      for (int i = 0; i < 40; ++i) sensorSample(i, 30.0, 0.0, 0.0);
      if (c.opposite)
        set3(sensors.accelUnit[11], -sensors.accelUnit[10][0], -sensors.accelUnit[10][1],
             -sensors.accelUnit[10][2]);
    }
    const float up[3] = {0, 0, 1}, none[3] = {0, 0, 0};
    calibration.setAxes(up, none, none);
    for (int i = 0; i < 40; ++i) track->x[i] = 7.0f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(track->SetGrav(sensors, calibration, c.start, c.end));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("Track Made"), std::string::npos);
    EXPECT_FALSE(calibration.calibrated());
    EXPECT_EQ(calibration.gravityDir()[2], 1.0f);
    EXPECT_EQ(calibration.horizK()[0], 0.0f);
    EXPECT_EQ(track->x[39], 7.0f);
    delete track;
    track = nullptr;
  }
}

TEST_F(OrientationTest, DegenerateReferencesGiveZeroAxesNotNaN) {
  // Samples 0 ... 19: accelerometer parallel to the magnetometer (no
  // horizontal reference); the rest a normal level animal heading east.
  make(40);
  gui.track.georefShiftPending = true;
  for (int i = 0; i < 40; ++i) sensorSample(i, 90.0, 0.0, 0.0);
  for (int i = 0; i < 20; ++i) {
    set3(sensors.magUnit[i], -sensors.accelUnit[i][0], -sensors.accelUnit[i][1],
         -sensors.accelUnit[i][2]);
    TwMatrix::crossProd(sensors.accelUnit[i], sensors.magUnit[i], sensors.eastRef[i]);
    float n[3];
    TwMatrix::crossProd(sensors.accelUnit[i], sensors.eastRef[i], n);
    set3(sensors.northRef[i], -n[0], -n[1], -n[2]);
  }
  struct Stretch {
    int start, end;
    bool usable;  // the calibrated frame has a horizontal direction
  };
  for (const Stretch& s : {Stretch{0, 20, false}, Stretch{20, 40, true}}) {
    SCOPED_TRACE(testing::Message() << "calibrated on " << s.start << " ... " << s.end);
    testing::internal::CaptureStderr();
    calibration.setTagAzimuth(90.0f);
    track->SetGrav(sensors, calibration, s.start, s.end);
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 40; ++i) {
      const float values[] = {track->x[i],
                              track->y[i],
                              track->heading[i],
                              track->pitch[i],
                              track->roll[i],
                              track->pitchRate[i],
                              track->yawRate[i],
                              track->headingRate[i],
                              track->flukeSignal[i],
                              track->axes.forward[i][0],
                              track->axes.lateral[i][2],
                              track->ribbon.ribbonTop1[i][0]};
      for (float v : values) ASSERT_TRUE(std::isfinite(v)) << "sample " << i;
    }
    EXPECT_EQ(track->axes.forward[5][0], 0.0f) << "no horizontal reference: zero axis";
    EXPECT_EQ(track->x[10], 0.0f) << "and no step";
    if (s.usable) {
      EXPECT_NEAR(track->heading[30], 90.0f, 1e-3);
      EXPECT_NEAR(track->x[31] - track->x[30], 0.1f, 1e-5);
    }
  }
}

}  // namespace
