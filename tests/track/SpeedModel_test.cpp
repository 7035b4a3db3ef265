// Swimming-speed models, the hill climber and the fit of the speed model to
// the position fixes.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "FlukingRecord.h"
#include "Fixes.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "acouSpeed.h"
#include "constants.h"
#include "hillClimb.h"
#include "Session.h"

namespace {

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Every "MEAN ERROR " value in order.
std::vector<float> meanErrors(const std::string& text) {
  std::vector<float> out;
  const std::string key = "MEAN ERROR ";
  for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1)) {
    out.push_back(std::stof(text.substr(p + key.size())));
  }
  return out;
}

// A track of n samples with uniform depth, pitch and vertical speed, no
// thrust signal.
std::unique_ptr<Track> uniformTrack(SessionSettings& gui, int n, float z, float pitch, float vz) {
  auto t = std::make_unique<Track>(&gui.record, &gui.track, 1);
  t->allocTrackMem(n);
  t->sampleInterval = 0.5f;
  for (int i = 0; i < n; ++i) {
    t->z[i] = z;
    t->pitch[i] = pitch;
    t->vertSpeed[i] = vz;
  }
  return t;
}

}  // namespace

// ---- hill climber ---------------------------------------------------------

TEST(HillClimb, JudgesEachChangeAndCyclesParameters) {
  float p[3] = {1.0f, 2.0f, 4.0f};
  hillClimb hc(3, p, 10000.0f);
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[1], 2.0f);
  EXPECT_EQ(p[2], 4.0f);
  EXPECT_EQ(hc.best, 10000);

  // The start parameters are judged (12.7 kept as 12) and parameter 1 grows.
  hc.nextStep(p, 12.7f);
  EXPECT_EQ(hc.best, 12);
  EXPECT_FLOAT_EQ(p[1], 2.0f * 1.03f);
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[2], 4.0f);

  // 12.5 is above the integer best: parameter 1 is restored and reversed,
  // then parameter 2 grows.
  hc.nextStep(p, 12.5f);
  EXPECT_EQ(p[1], 2.0f);
  EXPECT_EQ(hc.direction[1], -1.0f);
  EXPECT_EQ(hc.best, 12);
  EXPECT_FLOAT_EQ(p[2], 4.0f * 1.03f);

  // An improvement keeps parameter 2; parameter 0 grows next.
  hc.nextStep(p, 11.0f);
  EXPECT_FLOAT_EQ(p[2], 4.0f * 1.03f);
  EXPECT_EQ(hc.best, 11);
  EXPECT_FLOAT_EQ(p[0], 1.03f);

  // Parameter 0 rejected; parameter 1 now moves down.
  hc.nextStep(p, 11.9f);
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[1], 2.0f * 0.97087377f);
  EXPECT_EQ(hc.current, 1);
}

TEST(HillClimb, ScoreThatIsNotANumberIsRejected) {
  float p[2] = {1.0f, 1.0f};
  hillClimb hc(2, p, 100.0f);
  hc.nextStep(p, 50.0f);  // parameter 1 := 1.03
  hc.nextStep(p, std::nanf(""));
  EXPECT_EQ(p[1], 1.0f);
  EXPECT_EQ(hc.best, 50);
}

// ---- fluking model ----------------------------------------------------------

TEST(FlukingModel, FirstSampleByDepthVerticalSpeedAndPitch) {
  SessionSettings gui;
  float params[3] = {0.4f, 0.0005f, 0.004f};
  struct Case {
    float z, pitch, vz, expected;
    const char* what;
  } cases[] = {
      {-10.0f, 0.0f, 0.0f, 1.0f - 0.0005f - 0.004f, "no thrust: decay from 1.0"},
      {-1.0f, 0.0f, 0.0f, 1.0f - 0.0005f - 0.016f, "four times the drag near the surface"},
      {-1.5f, 0.0f, 0.0f, 1.0f - 0.0005f - 0.004f, "1.5 m deep is not near the surface"},
      {-10.0f, 20.0f, 1.5f, 3.0f, "1.5 / sin 20 = 4.39 is capped"},
      {-10.0f, 30.0f, -1.0f, 2.0f, "|vz / sin pitch|"},
      {-10.0f, 20.0f, 0.5f, 1.0f - 0.0005f - 0.004f, "|vz| of exactly 0.5 does not count"},
      {-10.0f, 10.0f, 1.0f, 1.0f - 0.0005f - 0.004f, "sin 10 is below 0.34"},
  };
  for (const Case& c : cases) {
    auto t = uniformTrack(gui, 50, c.z, c.pitch, c.vz);
    t->makeSpeedHumpback(50, params);
    EXPECT_NEAR(t->modelSpeed[0], c.expected, 1e-5f) << c.what;
    EXPECT_TRUE(t->speedModelActive);
  }
}

TEST(FlukingModel, ShortTrackHasNoThrustAndDecays) {
  SessionSettings gui;
  auto t = uniformTrack(gui, 209, -10.0f, 0.0f, 0.0f);
  for (int i = 0; i < 209; ++i) t->flukeSignal[i] = 30.0f * std::sin(i * 1.5f);
  float params[3] = {0.4f, 0.0005f, 0.004f};
  t->makeSpeedHumpback(209, params);
  for (int i = 1; i < 209; ++i) ASSERT_LT(t->modelSpeed[i], t->modelSpeed[i - 1]) << i;
}

// S of one block from a naive Hamming-windowed DFT of the 32 samples that
// start 16 before the block's first sample; thrust (0.5 S)^0.9.
TEST(FlukingModel, BlockThrustMatchesWindowedSpectrum) {
  SessionSettings gui;
  const int n = 220;  // blocks 10 and 11 carry thrust
  auto t = uniformTrack(gui, n, -10.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) t->flukeSignal[i] = 12.0f * std::sin(2.0 * kPi * i / 8.0 + 0.3);
  float params[3] = {0.001f, 0.0f, 0.0f};  // speed grows by 0.001 F per sample
  t->makeSpeedHumpback(n, params);

  double power[17] = {};
  for (int k = 0; k <= 16; ++k) {
    std::complex<double> sum = 0.0;
    for (int j = 0; j < 32; ++j) {
      const double w = 0.53836 - 0.46164 * std::cos(2.0 * kPi * j / 31.0);
      sum += t->flukeSignal[100 - 16 + j] * w * std::polar(1.0, -2.0 * kPi * k * j / 32.0);
    }
    power[k] = std::norm(sum) / 100000.0;
  }
  double s = 0.0;
  for (int k = 1; k <= 14; ++k) s += k * power[k];
  const double thrust = std::pow(0.5 * s, 0.9);
  ASSERT_GT(thrust, 0.1);
  EXPECT_NEAR((t->modelSpeed[100] - t->modelSpeed[99]) / 0.001, thrust, thrust * 2e-3);
  // Samples before block 10 get no thrust.
  EXPECT_EQ(t->modelSpeed[99], 1.0f);
}

// ---- acceleration model -------------------------------------------------------

TEST(AccelerationModel, StaysWithinItsBounds) {
  SessionSettings gui;
  // Short: no thrust, decays to the floor 0.01 (0.004 after the 0.4 scale).
  auto shortTrack = uniformTrack(gui, 200, -10.0f, 0.0f, 0.0f);
  float params[3] = {1.1f, 0.04f, 0.09f};
  shortTrack->makeSpeedManatee(200, params);
  EXPECT_NEAR(shortTrack->modelSpeed[0], 0.4f * (0.3f - 0.3f * 0.04f - 0.09f * 0.09f), 1e-6f);
  EXPECT_FLOAT_EQ(shortTrack->modelSpeed[199], 0.004f);

  // Long, with strong and with no acceleration: within [0.004, 1.2].
  const int n = 3000;
  auto t = uniformTrack(gui, n, -10.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) t->dynAccel[i] = (i / 500) % 2 ? 0.0f : 8.0f * std::sin(i * 2.1f);
  t->makeSpeedManatee(n, params);
  float lo = 10.0f, hi = -10.0f;
  for (int i = 0; i < n; ++i) {
    lo = std::min(lo, t->modelSpeed[i]);
    hi = std::max(hi, t->modelSpeed[i]);
  }
  EXPECT_GE(lo, 0.004f - 1e-7f);
  EXPECT_LE(hi, 1.2f + 1e-6f);
  EXPECT_FLOAT_EQ(hi, 1.2f);  // the strong stretches reach the cap
  EXPECT_TRUE(t->speedModelActive);
}

// ---- flow-noise speed ----------------------------------------------------------

// Sample start + i lies i x sampleInterval s after the refresh; it takes the
// value of that time, or the mean of the values its interval covers.
TEST(FlowNoiseSpeed, EachSampleTakesTheValueOfItsOwnTime) {
  SessionSettings gui;
  Track t(&gui.record, &gui.track, 1);
  t.allocTrackMem(500);
  for (int i = 0; i < kAcouSpeedCount; ++i) t.acou->speed[i] = 0.1f * static_cast<float>(i + 1);
  int count = 0;

  // 0.05 s per sample, 0.125 s per value: value trunc(0.4 i).
  t.sampleInterval = 0.05f;
  t.acou->timeStep = 0.125f;
  t.getAcouSpeed(100, count);
  EXPECT_EQ(count, 30);
  const float expected[6] = {0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.3f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(t.soundSpeed[100 + i], expected[i]) << i;
  EXPECT_FLOAT_EQ(t.soundSpeed[129], 1.2f);  // 1.45 s: value 11
  EXPECT_FLOAT_EQ(t.soundSpeed[99], kNoSoundSpeed);
  EXPECT_FLOAT_EQ(t.soundSpeed[130], kNoSoundSpeed);

  // 0.2 s per sample (5 Hz) at 0.21333 s per value: sample 15 at 3 s takes
  // value 14 (2.987 ... 3.2 s), not a value of the first second.
  t.sampleInterval = 0.2f;
  t.acou->timeStep = 0.21333f;
  t.getAcouSpeed(200, count);
  EXPECT_FLOAT_EQ(t.soundSpeed[215], 1.5f);
  EXPECT_FLOAT_EQ(t.soundSpeed[229], 2.8f);  // 5.8 s: value 27

  // 0.05 s per sample, 0.02 s per value: the mean of two values from
  // trunc(2.5 i); a start too near the end is moved back so that the 30
  // values stay in the track.
  t.sampleInterval = 0.05f;
  t.acou->timeStep = 0.02f;
  t.getAcouSpeed(490, count);
  EXPECT_EQ(count, 30);
  EXPECT_FLOAT_EQ(t.soundSpeed[470], 0.15f);  // values 0, 1
  EXPECT_FLOAT_EQ(t.soundSpeed[471], 0.35f);  // values 2, 3
  EXPECT_FLOAT_EQ(t.soundSpeed[499], 7.35f);  // values 72, 73

  // What the speed file cannot hold as a speed is stored as no value: a
  // negative law value (slower than the law's range) or 50 m/s and more.
  t.acou->speed[0] = t.acou->speed[1] = -0.04f;
  t.acou->speed[2] = t.acou->speed[3] = 60.0f;
  t.getAcouSpeed(0, count);
  EXPECT_EQ(t.soundSpeed[0], kNoSoundSpeed);
  EXPECT_EQ(t.soundSpeed[1], kNoSoundSpeed);

  // One sample per second reaches past the 112 values a refresh writes: the
  // samples there get no value, never those of an earlier window.
  t.sampleInterval = 1.0f;
  t.acou->timeStep = 0.21333f;
  t.acou->written = 112;
  t.getAcouSpeed(300, count);
  EXPECT_NEAR(t.soundSpeed[323], 10.95f, 1e-4);  // values 107 ... 110
  EXPECT_EQ(t.soundSpeed[324], kNoSoundSpeed);   // from value 112 on
  EXPECT_EQ(t.soundSpeed[329], kNoSoundSpeed);

  // Without a flow-noise time step there is nothing to copy.
  t.acou->timeStep = 0.0f;
  t.soundSpeed[0] = kNoSoundSpeed;
  t.getAcouSpeed(0, count);
  EXPECT_EQ(count, 0);
  EXPECT_FLOAT_EQ(t.soundSpeed[0], kNoSoundSpeed);
}

TEST(FlowNoiseSpeed, ReintegrationStepsOnlyWhereTheSpeedIsTrusted) {
  SessionSettings gui;
  const int n = 40;
  struct Case {
    float z, pitch, speed;
    bool steps;  // true: 1 m per sample north; false: the earlier step replayed
    const char* what;
  } cases[] = {
      {-10.0f, 0.0f, 2.0f, true, "deep and level"},
      {-3.0f, 0.0f, 2.0f, false, "within 3 m of the surface"},
      {-10.0f, 30.0f, 2.0f, false, "pitch of 30 degrees"},
      {-10.0f, -31.0f, 2.0f, false, "pitch of -31 degrees"},
      {-10.0f, 0.0f, kNoSoundSpeed, false, "no flow-noise value"},
  };
  for (const Case& c : cases) {
    Track t(&gui.record, &gui.track, 1);
    t.allocTrackMem(n);
    t.sampleInterval = 0.5f;
    for (int i = 0; i < n; ++i) {
      t.x[i] = 0.3f * i;  // earlier track: 0.3 m east per sample
      t.y[i] = 0.0f;
      t.z[i] = c.z;
      t.pitch[i] = c.pitch;
      t.soundSpeed[i] = c.speed;
      t.axes.forward[i][1] = 1.0f;  // heading north
    }
    t.setAccoSpeed(10, 30);
    for (int i = 11; i < 30; ++i) {
      if (c.steps) {
        ASSERT_FLOAT_EQ(t.x[i], 3.0f) << c.what << " " << i;
        ASSERT_FLOAT_EQ(t.y[i], static_cast<float>(i - 10)) << c.what << " " << i;
      } else {
        ASSERT_NEAR(t.x[i], 0.3f * i, 1e-5f) << c.what << " " << i;
        ASSERT_EQ(t.y[i], 0.0f) << c.what << " " << i;
      }
    }
    // Samples from the end on keep their positions.
    EXPECT_EQ(t.x[30], 9.0f) << c.what;
  }
}

// ---- lateral energy (no caller yet) -----------------------------------------------

TEST(LateralEnergy, WindowsStayInsideTheTrack) {
  SessionSettings gui;
  const int n = 100;
  Track t(&gui.record, &gui.track, 1);
  t.allocTrackMem(n);
  for (int i = 0; i < n; ++i) t.yawRate[i] = 20.0f * std::sin(2.0 * kPi * i / 4.0);
  std::vector<float> out(2000, 7.0f);
  t.getLateralEnergy(0, n, out.data());
  EXPECT_EQ(out, std::vector<float>(2000, 0.0f));
  // Samples whose 32-sample window would leave the track get nothing.
  EXPECT_EQ(t.soundSpeed[15], kNoSoundSpeed);
  EXPECT_GT(t.soundSpeed[16], 0.0f);
  EXPECT_GT(t.soundSpeed[84], 0.0f);
  EXPECT_EQ(t.soundSpeed[85], kNoSoundSpeed);
}

// ---- fit to the fixes ------------------------------------------------------------

namespace {

constexpr float kTrueParams[3] = {0.4f, 0.0005f, 0.004f};

// A Session whose track 1 follows the fluking model with kTrueParams, with a
// fix every 300 samples at the true positions.
class FitTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    makeRecord();
  }

  void makeRecord() {
    wp = std::make_unique<Session>(&gui);
    wp->data.track = new Track(&gui.record, &gui.track, 1);
    fluking_record::build(gui, *wp->data.track, wp->data.sensors, wp->calibration, kSamples);
    wp->data.nSamples = kSamples;
    gui.track.georefShiftPending = false;
    Track& t = *wp->data.track;
    t.defineTrack(wp->data.sensors, wp->calibration, 0, kSamples);  // fluking signal
    float truth[3] = {kTrueParams[0], kTrueParams[1], kTrueParams[2]};
    t.makeSpeedHumpback(kSamples, truth);
    t.defineTrack(wp->data.sensors, wp->calibration, 0, kSamples);
    Fixes& f = *wp->georef.fixes();
    f.fixCount = kSamples / 300 - 1;
    f.fixSample = new int[f.fixCount + 1]();
    f.fixEast = new double[f.fixCount + 1]();
    f.fixNorth = new double[f.fixCount + 1]();
    for (int i = 0; i < f.fixCount; ++i) {
      const int s = 300 * (i + 1);
      f.fixSample[i] = s;
      f.fixEast[i] = t.x[s];
      f.fixNorth[i] = t.y[s];
    }
  }

  static constexpr int kSamples = 6000;
  SessionSettings gui;
  std::unique_ptr<Session> wp;
};

}  // namespace

TEST_F(FitTest, TheRecordSwimsBelowTheSpeedCap) {
  const Track& t = *wp->data.track;
  float lo = 10.0f, hi = 0.0f;
  for (int i = 200; i < kSamples - 200; ++i) {
    lo = std::min(lo, t.modelSpeed[i]);
    hi = std::max(hi, t.modelSpeed[i]);
  }
  EXPECT_GT(lo, 0.8f);
  EXPECT_LT(hi, 2.9f);
}

TEST_F(FitTest, FitMovesTowardTheTrueParameters) {
  for (int animal : {ANIMAL_HUMPBACK, ANIMAL_PILOT}) {
    SCOPED_TRACE(animal);
    gui.record.animal = animal;
    const float start[3] = {kTrueParams[0] / 1.12f, kTrueParams[1], kTrueParams[2]};
    wp->speedModel.restart(start, 10000.0f);

    StreamCapture err(2);
    wp->Optimize();
    const float after = wp->testPtrackError();
    const std::string log = err.finish();

    EXPECT_EQ(countOf(log, "\nPARMS "), 15);
    const std::vector<float> errors = meanErrors(log);
    ASSERT_EQ(errors.size(), 16u);
    EXPECT_GT(errors.front(), 20.0f);  // the start is clearly off
    EXPECT_LE(after, errors.front());
    EXPECT_LT(*std::min_element(errors.begin(), errors.end()), 0.5f * errors.front());
    // Thrust gain over quadratic drag sets the cruising speed.
    const float trueRatio = kTrueParams[0] / kTrueParams[2];
    const float p = wp->speedModel.params()[0] / wp->speedModel.params()[2];
    EXPECT_LT(std::fabs(p - trueRatio), std::fabs(start[0] / start[2] - trueRatio));
    EXPECT_LT(std::fabs(wp->speedModel.params()[0] - kTrueParams[0]),
              std::fabs(start[0] - kTrueParams[0]));
  }
}

TEST_F(FitTest, AccelerationModelAnimalsFitTheirModel) {
  gui.record.animal = ANIMAL_DOLPHIN;
  for (int i = 0; i < wp->data.track->sampleCount; ++i) wp->data.track->dynAccel[i] = 0.0f;
  float params[3] = {1.0f, 0.005f, 0.04f};
  wp->speedModel.restart(params, 10000.0f);
  StreamCapture err(2);
  wp->Optimize();
  err.finish();
  // No acceleration: the acceleration model sits at its floor, 0.004 m/s.
  EXPECT_FLOAT_EQ(wp->data.track->modelSpeed[kSamples / 2], 0.004f);
}

TEST_F(FitTest, RefusedWithoutFixesOrRawData) {
  float before[3];
  for (int i = 0; i < 3; ++i) before[i] = kTrueParams[i];
  wp->speedModel.restart(before, 10000.0f);
  const float x100 = wp->data.track->x[100];

  struct Case {
    const char* message;
    void (*prepare)(Session&);
  } cases[] = {
      {"NO FIXES\n", [](Session& w) { w.georef.fixes()->fixCount = 0; }},
      {"NO FIXES\n",
       [](Session& w) {
         for (int i = 0; i < w.georef.fixes()->fixCount; ++i)
           w.georef.fixes()->fixSample[i] = w.data.nSamples + i;
       }},
      {"CALIBRATE TAG FIRST\n", [](Session& w) { w.calibration.setCalibrated(false); }},
      {"NO RAW SENSOR DATA\n",
       [](Session& w) {
         delete[] w.data.sensors.accelUnit;
         w.data.sensors.accelUnit = nullptr;
       }},
  };
  for (const Case& c : cases) {
    makeRecord();
    wp->speedModel.restart(before, 10000.0f);
    c.prepare(*wp);
    StreamCapture err(2);
    wp->Optimize();
    const std::string log = err.finish();
    EXPECT_NE(log.find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(countOf(log, "PARMS"), 0) << c.message;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wp->speedModel.params()[i], before[i]) << c.message;
    EXPECT_EQ(wp->data.track->x[100], x100) << c.message;
  }
}
