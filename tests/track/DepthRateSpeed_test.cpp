// The speed from the depth rate: on synthetic tracks (which samples count as
// steep, the sign of descents and ascents, the speed carried across the
// rest), against the simulator's true speed on the steep parts of dives, and
// as the key speed_model and the panel's choice (a step the session file
// repeats).
//
// World: x east, y north, z up (m, z = -depth). Pitch in degrees, positive
// nose-down. Speeds in m/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "PrhMatWriter.h"
#include "Session.h"
#include "SessionSettings.h"
#include "SessionSteps.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TempDirTest.h"
#include "Track.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// A track of n samples 0.2 s apart that swims at `speed` along its body axis
// with a constant pitch, starting at `depth0` m: depth changes by speed x
// sin(pitch) per second.
std::unique_ptr<Track> steadyTrack(SessionSettings& gui, int n, float pitch, float speed, float depth0) {
  auto t = std::make_unique<Track>(&gui.record, &gui.track, 1);
  t->allocTrackMem(n);
  t->sampleInterval = 0.2f;
  for (int i = 0; i < n; ++i) {
    t->pitch[i] = pitch;
    const double depth = depth0 + speed * std::sin(pitch * kDegToRad) * 0.2 * i;
    t->z[i] = static_cast<float>(-depth);
  }
  return t;
}

}  // namespace

// Which samples are steep: a table of steady tracks 100 samples (20 s)
// long, with a 5.2 s window (13 samples either side, so samples 13 ... 86
// can be steep). 74 steep samples cover 14.8 s, too few for their median:
// the others keep the constant speed.
TEST(DepthRateSpeed, SteepSamplesTakeTheDepthRateOnDescentsAndAscents) {
  const struct {
    const char* name;
    float pitch, speed, depth0;
    bool steep;
  } cases[] = {
      {"descent at 45 deg", 45.0f, 2.0f, 10.0f, true},
      {"ascent at -60 deg", -60.0f, 1.5f, 80.0f, true},
      {"just steep enough, 31 deg", 31.0f, 1.2f, 10.0f, true},
      {"too level, 25 deg", 25.0f, 2.0f, 10.0f, false},
      {"near the surface", 45.0f, 0.05f, 0.0f, false},
      {"too fast for a swimmer", 45.0f, 12.0f, 10.0f, false},
      {"rocking in place, 0.2 m over the window", 45.0f, 0.05f, 10.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings gui;
    auto t = steadyTrack(gui, 100, c.pitch, c.speed, c.depth0);
    const DepthRateSpeed r = t->makeSpeedDepthRate(100, 0.7f);
    EXPECT_TRUE(t->speedModelActive);
    EXPECT_EQ(r.samples, 100);
    EXPECT_EQ(r.steep, c.steep ? 74 : 0);
    EXPECT_FALSE(r.fromSteep);
    EXPECT_EQ(r.carried, 0.7f);
    EXPECT_EQ(r.windowSamples, 26);
    for (int i = 0; i < 100; ++i)
      ASSERT_NEAR(t->modelSpeed[i], c.steep && i >= 13 && i <= 86 ? c.speed : 0.7f, 1e-3f) << i;
  }

  // Depth and pitch disagree (sinking tail first while pitched nose-down):
  // no speed from it.
  SessionSettings gui;
  auto t = steadyTrack(gui, 100, -45.0f, 1.0f, 50.0f);
  for (int i = 0; i < 100; ++i) t->pitch[i] = 45.0f;
  EXPECT_EQ(t->makeSpeedDepthRate(100, 0.7f).steep, 0);
}

// The steep samples' median carries across the level stretch between a
// descent and an ascent (each 40 s) and the record's ends.
TEST(DepthRateSpeed, TheLevelStretchGetsTheMedianOfTheSteepSpeeds) {
  SessionSettings gui;
  const int n = 600;
  auto t = std::make_unique<Track>(&gui.record, &gui.track, 1);
  t->allocTrackMem(n);
  t->sampleInterval = 0.2f;
  // Descent at 45 deg and 2 m/s, level at 1 m/s, ascent at -45 deg and 1.6 m/s.
  double depth = 5.0;
  for (int i = 0; i < n; ++i) {
    const float pitch = i < 200 ? 45.0f : (i < 400 ? 0.0f : -45.0f);
    const float speed = i < 200 ? 2.0f : (i < 400 ? 1.0f : 1.6f);
    t->pitch[i] = pitch;
    t->z[i] = static_cast<float>(-depth);
    depth += speed * std::sin(pitch * kDegToRad) * 0.2;
  }
  const DepthRateSpeed r = t->makeSpeedDepthRate(n, 0.5f);
  ASSERT_TRUE(r.fromSteep);
  // Windows wholly inside a steep part: 13 ... 186 and 413 ... 586.
  for (int i = 13; i <= 186; ++i) ASSERT_NEAR(t->modelSpeed[i], 2.0f, 1e-3f) << i;
  for (int i = 413; i <= 586; ++i) ASSERT_NEAR(t->modelSpeed[i], 1.6f, 1e-3f) << i;
  EXPECT_GT(r.carried, 1.55f);
  EXPECT_LT(r.carried, 2.05f);
  for (int i = 220; i < 380; ++i) ASSERT_EQ(t->modelSpeed[i], r.carried) << i;
  for (int i = 0; i < 13; ++i) ASSERT_EQ(t->modelSpeed[i], r.carried) << i;
}

namespace {

// A whale on an animal-frame prh file: two minutes level heading 72 degrees
// at 10 m (the calibration stretch), then dives with steep descents and
// ascents, swimming with fluking strokes that rock the pitch and make the
// speed pulse, at a different speed on each leg.
TagScenario divingWhale() {
  TagScenario sc;
  sc.rawRate = 10.0;
  sc.inclination = 62.0;
  sc.mountHeading = 25.0;
  sc.mountPitch = -10.0;
  sc.mountRoll = 20.0;
  sc.turnTime = 20.0;
  sc.maxPitchRate = 8.0;
  sc.startDepth = 10.0;
  sc.surfaceDepth = 10.0;
  const struct {
    double duration, heading, speed;
  } legs[] = {{150, 72, 1.6}, {200, 120, 2.2}, {200, 40, 1.4}, {250, -60, 1.9}};
  for (const auto& l : legs) {
    TagScenario::Segment s;
    s.duration = l.duration;
    s.heading = l.heading;
    s.speed = l.speed;
    s.flukeAmplitude = 5.0;
    s.flukeFrequency = 0.25;
    s.speedAmplitude = 0.1;
    sc.segments.push_back(s);
  }
  TagScenario::Dive d1;
  d1.start = 170.0;
  d1.depth = 120.0;
  d1.descentPitch = 50.0;
  d1.ascentPitch = 45.0;
  d1.bottomTime = 60.0;
  TagScenario::Dive d2;
  d2.start = 500.0;
  d2.depth = 90.0;
  d2.descentPitch = 40.0;
  d2.ascentPitch = 60.0;
  d2.bottomTime = 40.0;
  sc.dives = {d1, d2};
  return sc;
}

constexpr int kSmooth = 2;  // raw samples per track sample: a 5 Hz track

class DepthRateSession : public TempDirTest {};

}  // namespace

// On the steep parts of simulated dives the depth-rate speed is within 10 %
// of the true speed, descents and ascents alike; the one line names the
// share it covers; and the level stretches carry the median.
TEST_F(DepthRateSession, WithinTenPercentOfTheTrueSpeedOnTheSteepParts) {
  const TagSimulator sim(divingWhale());
  ASSERT_TRUE(writePrhMat(sim, "dive.mat", PrhMatOptions()));
  SessionSettings gui;
  testing::internal::CaptureStderr();
  Session* wp = startWithConfig(
      &gui, "raw_smooth 2\nspeed 0.5\nname dive\nmat_file dive.mat\ncalibrate 50 500\nspeed_model depth_rate\nend\n",
      "dive.txt");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(log.find("REFUSED"), std::string::npos) << log;
  ASSERT_NE(log.find("SPEED MODEL depth_rate : "), std::string::npos) << log;
  EXPECT_NE(log.find("%) steep (pitch at least 30 deg up or down over 5.2 s, depth changing at least 1 m, "
                     "deeper than 1 m): speed from "
                     "the depth rate; the others at "),
            std::string::npos)
      << log;
  const Track& t = *wp->data.track;
  ASSERT_TRUE(t.speedModelActive);

  // Compared with the true speed at the sample (which pulses with the strokes)
  // and with its mean over the window (what a depth change can tell).
  int compared = 0, descents = 0, ascents = 0;
  double worst = 0.0, sum = 0.0, sumWindow = 0.0;
  const int n = wp->data.nSamples;
  const int h = 13;  // samples either side of the 5.2 s window
  for (int j = h; j + h < n; ++j) {
    // Steep parts: the true pitch at least 35 degrees over the window.
    bool steep = true;
    double windowSpeed = 0.0;
    for (int k = j - h; k <= j + h && steep; ++k) {
      const TagSimulator::Truth tk = sim.truthAt(sim.centreTime(k, kSmooth));
      steep = std::fabs(tk.pitch) >= 35.0;
      windowSpeed += tk.speed / (2 * h + 1);
    }
    if (!steep) continue;
    const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kSmooth));
    const double e = std::fabs(t.modelSpeed[j] - tr.speed) / tr.speed;
    worst = std::max(worst, e);
    sum += e;
    sumWindow += std::fabs(t.modelSpeed[j] - windowSpeed) / windowSpeed;
    ++compared;
    (tr.pitch > 0 ? descents : ascents) += 1;
  }
  ASSERT_GT(descents, 100);
  ASSERT_GT(ascents, 100);
  EXPECT_LT(worst, 0.10) << "largest error on the steep parts, fraction of the true speed";
  EXPECT_LT(sum / compared, 0.05) << "mean error on the steep parts";
  EXPECT_LT(sumWindow / compared, 0.01) << "mean error against the window's mean true speed";
  std::printf("depth-rate speed on the steep parts: %d samples (%d descending, %d ascending); "
              "against the true speed mean %.2f %%, largest %.2f %%; against its window mean %.2f %%\n",
              compared, descents, ascents, 100.0 * sum / compared, 100.0 * worst,
              100.0 * sumWindow / compared);

  // A level sample carries the median of the steep ones, not the constant 0.5.
  EXPECT_GT(t.modelSpeed[300], 1.0f);
  EXPECT_NE(t.modelSpeed[300], 0.5f);
}

// The key and the panel's choice: speed_model is a step, another word is
// refused; the window's choice is journaled, and the session file's steps
// give the window's track bit for bit; speed_fit refuses to fit the
// depth-rate speed; back to the animal's model, the constant speed returns.
TEST_F(DepthRateSession, TheChoiceIsAStepTheSessionFileRepeats) {
  {
    SessionSettings g;
    Session s(&g);
    ConfigResult r;
    const std::string err = readConfigText(s, "speed_model depth_rate\nspeed_model animal\nend\n", &r);
    EXPECT_EQ(r.problems, 0) << err;
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].kind, StepKind::SpeedModel);
    EXPECT_EQ(r.steps[0].model, SPEED_MODEL_DEPTH_RATE);
    EXPECT_EQ(r.steps[1].model, SPEED_MODEL_ANIMAL);
    ConfigResult bad;
    const std::string e = readConfigText(s, "speed_model fluking\nend\n", &bad);
    EXPECT_NE(e.find("CONFIG :: bad value speed_model fluking, the step is left out"), std::string::npos) << e;
    EXPECT_TRUE(bad.steps.empty());
  }

  const TagSimulator sim(divingWhale());
  ASSERT_TRUE(writePrhMat(sim, "dive.mat", PrhMatOptions()));
  const std::string base = "raw_smooth 2\nspeed 0.5\nname dive\nmat_file dive.mat\n";
  SessionSettings gWin;
  testing::internal::CaptureStderr();
  Session* win = startWithConfig(&gWin, base + "end\n", "win.txt");
  win->section.setPoint = 50;
  win->playback.cursor = 500;
  ASSERT_TRUE(win->setTagGrav());
  const std::vector<float> constantX(win->data.track->x, win->data.track->x + win->data.nSamples);
  const float calibrated = win->calibration.tagAzimuth();
  ASSERT_TRUE(win->chooseSpeedModel(SPEED_MODEL_DEPTH_RATE));
  ASSERT_TRUE(win->typeTagAzimuth("80"));
  win->Optimize();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SPEED FIT REFUSED : the depth-rate speed has no parameters to fit"), std::string::npos)
      << log;
  // The calibration, the choice and the typed azimuth each give one line
  // of the depth-rate speed (not the calibration: chosen after it).
  size_t lines = 0;
  for (size_t p = log.find("SPEED MODEL depth_rate : "); p != std::string::npos;
       p = log.find("SPEED MODEL depth_rate : ", p + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << log;
  EXPECT_EQ(win->journal.steps(),
            (std::vector<std::string>{"calibrate 50 500", "speed_model depth_rate", "tag_azimuth 80"}));

  SessionSettings gBatch;
  testing::internal::CaptureStderr();
  Session* batch = startWithConfig(
      &gBatch, base + "calibrate 50 500\nspeed_model depth_rate\ntag_azimuth 80\nspeed_fit\nend\n", "batch.txt");
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SESSION STEP REFUSED : speed_fit : the depth-rate speed has no parameters to fit"),
            std::string::npos)
      << log;
  ASSERT_EQ(batch->data.nSamples, win->data.nSamples);
  for (int j = 0; j < win->data.nSamples; ++j) {
    ASSERT_EQ(batch->data.track->x[j], win->data.track->x[j]) << j;
    ASSERT_EQ(batch->data.track->y[j], win->data.track->y[j]) << j;
    ASSERT_EQ(batch->data.track->modelSpeed[j], win->data.track->modelSpeed[j]) << j;
  }

  // Back to the animal's model and the calibrated azimuth: the track of the
  // constant speed again.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(win->chooseSpeedModel(SPEED_MODEL_ANIMAL));
  char typed[32];
  std::snprintf(typed, sizeof typed, "%.9g", static_cast<double>(calibrated));
  ASSERT_TRUE(win->typeTagAzimuth(typed));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(win->data.track->speedModelActive);
  for (int j = 0; j < win->data.nSamples; ++j) ASSERT_EQ(win->data.track->x[j], constantX[j]) << j;

  // Once the track is saved its speeds are fixed.
  gWin.track.dataState = DATA_TRACK;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(win->chooseSpeedModel(SPEED_MODEL_DEPTH_RATE));
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SPEED MODEL REFUSED : the track is saved (its speeds are fixed)"), std::string::npos) << log;
  EXPECT_EQ(gWin.track.speedModel, SPEED_MODEL_ANIMAL);
}
