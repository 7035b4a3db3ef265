// The magnetometer checked at load and calibrated by the sphere fit
// (reconstruction/MagCheck.h, session/RecordMagnetometer.h), and records
// without a magnetometer: simulated tags with a known hard-iron offset,
// soft-iron scales or turned magnetometer axes against their truth.
//
// Tag channels as the loaders hold them: the simulator's right-handed
// readings with y negated (TagSimulator::leftHanded). Angles in degrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "ConfigRun.h"
#include "MagCheck.h"
#include "NetcdfWriter.h"
#include "PrhMatWriter.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TempDirTest.h"
#include "Track.h"
#include "constants.h"
#include "diveClasses.h"

namespace {

constexpr double kField = 0.5;  // the simulator's field strength, field units

// A tag on an animal that turns, pitches and rolls as a swimming whale does
// (the calibration stretch first: level, heading 72, samples 100 ... 500 of
// the 5 Hz track), with one dive; the tag sits turned on the body.
TagScenario swimmingTag(double rawRate) {
  TagScenario sc;
  sc.rawRate = rawRate;
  sc.inclination = 60.0;
  sc.mountHeading = 30.0;
  sc.mountPitch = -20.0;
  sc.mountRoll = 50.0;
  sc.turnTime = 30.0;
  sc.startDepth = 2.0;
  sc.addLegs({{120, 72, 0, 0},
              {60, 160, 0, 40},
              {60, -120, 30, -60},
              {60, -30, -35, 80},
              {60, 20, 45, -30},
              {60, 110, -40, 150},
              {60, 200, 10, -120},
              {90, 72, 0, 0}},
             1.0);
  sc.dives.push_back({300.0, 25.0, 30.0, 30.0, 40.0});
  return sc;
}

// The tag's channels (tag coordinates, left-handed as loaded) at the raw rate.
struct Channels {
  std::vector<float> ax, ay, az, mx, my, mz;
  int n() const { return static_cast<int>(ax.size()); }
};

Channels channelsOf(const TagSimulator& sim) {
  Channels c;
  for (int i = 0; i < sim.rawCount(); ++i) {
    double a[3], m[3];
    sim.leftHanded(i, a, m);
    c.ax.push_back(static_cast<float>(a[0]));
    c.ay.push_back(static_cast<float>(a[1]));
    c.az.push_back(static_cast<float>(a[2]));
    c.mx.push_back(static_cast<float>(m[0]));
    c.my.push_back(static_cast<float>(m[1]));
    c.mz.push_back(static_cast<float>(m[2]));
  }
  return c;
}

MagCheck check(const Channels& c) {
  return checkMagnetometer(c.ax.data(), c.ay.data(), c.az.data(), c.mx.data(), c.my.data(),
                           c.mz.data(), c.n());
}

TagScenario withMagnetometerErrors(TagScenario sc, const double offset[3], const double scale[3]) {
  for (int k = 0; k < 3; ++k) {
    sc.magOffset[k] = offset[k];
    sc.magScale[k] = scale[k];
  }
  return sc;
}

}  // namespace

// A clean magnetometer passes; a hard-iron offset, soft-iron scales and
// magnetometer axes turned against the accelerometer's are each named.
TEST(MagCheck, FiresOnAnUncalibratedOrTurnedMagnetometerNotOnACleanOne) {
  const struct {
    const char* label;
    double offset[3], scale[3];
    double turn;  // degrees the magnetometer's axes are turned about tag x
    bool field, angle;
    int window;   // raw samples averaged into one, as a decimated record's
  } cases[] = {
      {"clean", {0, 0, 0}, {1, 1, 1}, 0.0, false, false, 1},
      {"hard-iron offset of a fifth of the field", {0.08, -0.05, 0.04}, {1, 1, 1}, 0.0, true, true, 1},
      {"soft-iron scales 0.8 ... 1.2", {0, 0, 0}, {1.2, 0.8, 1.0}, 0.0, true, false, 1},
      {"axes turned 30 degrees", {0, 0, 0}, {1, 1, 1}, 30.0, false, true, 1},
      // Means over 10 s windows shorten a field that turned within them; a
      // clean record stays clean, an offset is still named.
      {"clean, 10 s means", {0, 0, 0}, {1, 1, 1}, 0.0, false, false, 50},
      {"hard-iron offset, 10 s means", {0.08, -0.05, 0.04}, {1, 1, 1}, 0.0, true, true, 50},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    const TagSimulator sim(withMagnetometerErrors(swimmingTag(5.0), k.offset, k.scale));
    Channels c = channelsOf(sim);
    const double t = k.turn * kPi / 180.0;
    for (int i = 0; i < c.n(); ++i) {
      const float y = c.my[i], z = c.mz[i];
      c.my[i] = static_cast<float>(std::cos(t) * y - std::sin(t) * z);
      c.mz[i] = static_cast<float>(std::sin(t) * y + std::cos(t) * z);
    }
    if (k.window > 1) {
      Channels mean;
      std::vector<float>* from[] = {&c.ax, &c.ay, &c.az, &c.mx, &c.my, &c.mz};
      std::vector<float>* to[] = {&mean.ax, &mean.ay, &mean.az, &mean.mx, &mean.my, &mean.mz};
      for (int ch = 0; ch < 6; ++ch)
        for (int j = 0; j + k.window <= c.n(); j += k.window) {
          double sum = 0.0;
          for (int i = j; i < j + k.window; ++i) sum += (*from[ch])[static_cast<size_t>(i)];
          to[ch]->push_back(static_cast<float>(sum / k.window));
        }
      c = mean;
    }
    const MagCheck r = check(c);
    EXPECT_EQ(r.fieldTooWide, k.field) << r.fieldSpread;
    EXPECT_EQ(r.angleTooWide, k.angle) << r.angleSpread;
    EXPECT_EQ(r.samples, c.n());
    EXPECT_NEAR(r.medianField, kField, 0.15);
    if (!k.field && !k.angle) {
      EXPECT_LT(r.fieldSpread, 0.01);
      EXPECT_NEAR(r.medianAngle, 30.0, 1.0);  // 90 - the inclination
    }
  }
}

// The fit finds the offset and the scales a simulated tag was given, as far
// as the field's turns allow: an animal that turns every way gives both; one
// that only changes heading gives the offset across the vertical (the
// heading's part); one that never turns gives nothing.
TEST(MagCheck, FitFindsTheOffsetAndScalesTheTurnsAllow) {
  const double offset[3] = {0.08, -0.05, 0.04}, scale[3] = {1.1, 0.92, 1.0};
  // Expected in the loaded (left-handed) channels: y negated.
  const double loadedOffset[3] = {0.08, 0.05, 0.04};
  TagScenario level = swimmingTag(5.0);
  level.segments.clear();
  level.dives.clear();
  level.mountHeading = level.mountPitch = level.mountRoll = 0.0;
  level.addLegs({{60, 0, 0, 0}, {60, 90, 0, 0}, {60, 180, 0, 0}, {60, 270, 0, 0}, {60, 0, 0, 0}},
                1.0);
  TagScenario still = level;
  still.segments.clear();
  still.addLegs({{300, 40, 10, 5}}, 1.0);

  {
    SCOPED_TRACE("turning every way: offset and scales");
    Channels c = channelsOf(TagSimulator(withMagnetometerErrors(swimmingTag(5.0), offset, scale)));
    const MagFit f = fitMagnetometer(c.mx.data(), c.my.data(), c.mz.data(), c.n());
    ASSERT_EQ(f.kind, MagFitKind::Ellipsoid) << f.share[2];
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(f.offset[k], loadedOffset[k], 0.002) << k;
    }
    // The scales keep the field's size: their ratios are the tag's.
    EXPECT_NEAR(f.scale[1] / f.scale[0], scale[0] / scale[1], 0.005);
    EXPECT_NEAR(f.scale[2] / f.scale[0], scale[0] / scale[2], 0.005);
    EXPECT_GT(f.spreadBefore, 0.2);
    EXPECT_LT(f.spreadAfter, 0.005);
    applyMagFit(f, c.mx.data(), c.my.data(), c.mz.data(), c.n());
    EXPECT_FALSE(check(c).suspect());
  }
  {
    SCOPED_TRACE("level, heading only: the offset across the vertical");
    const double flat[3] = {0.08, -0.05, 0.0}, ones[3] = {1, 1, 1};
    Channels c = channelsOf(TagSimulator(withMagnetometerErrors(level, flat, ones)));
    const MagFit f = fitMagnetometer(c.mx.data(), c.my.data(), c.mz.data(), c.n());
    ASSERT_EQ(f.kind, MagFitKind::Circle) << f.share[2];
    EXPECT_NEAR(f.offset[0], 0.08, 0.002);
    EXPECT_NEAR(f.offset[1], 0.05, 0.002);
    EXPECT_NEAR(f.offset[2], 0.0, 0.002);  // held at the reading's
  }
  {
    SCOPED_TRACE("never turning: no fit");
    Channels c = channelsOf(TagSimulator(withMagnetometerErrors(still, offset, scale)));
    const MagFit f = fitMagnetometer(c.mx.data(), c.my.data(), c.mz.data(), c.n());
    EXPECT_EQ(f.kind, MagFitKind::None);
    const float before = c.mx[7];
    applyMagFit(f, c.mx.data(), c.my.data(), c.mz.data(), c.n());
    EXPECT_EQ(c.mx[7], before);
  }
  {
    SCOPED_TRACE("too few samples, and gaps left out");
    Channels c = channelsOf(TagSimulator(withMagnetometerErrors(swimmingTag(5.0), offset, scale)));
    EXPECT_EQ(fitMagnetometer(c.mx.data(), c.my.data(), c.mz.data(), 5).kind, MagFitKind::None);
    for (int i = 0; i < c.n(); i += 17) c.my[i] = std::nanf("");
    const MagFit f = fitMagnetometer(c.mx.data(), c.my.data(), c.mz.data(), c.n());
    EXPECT_EQ(f.kind, MagFitKind::Ellipsoid);
    EXPECT_NEAR(f.offset[1], loadedOffset[1], 0.002);
  }
}

class MagRecord : public TempDirTest {
 protected:
  // The record of sim as a netCDF archive rec.nc (options o) and a
  // configuration that loads it with `keys`; the session started on it.
  Session* start(const TagSimulator& sim, const NetcdfRecordOptions& o, const std::string& keys,
                 const char* config = "rec.txt") {
    EXPECT_TRUE(writeNetcdfRecord(sim, "rec.nc", o));
    testing::internal::CaptureStderr();
    Session* s = startWithConfig(&gui_.emplace_back(), "raw_smooth 10\nspeed 1\nname rec\n" + keys +
                                                           "nc_file rec.nc\nend\n", config);
    log = testing::internal::GetCapturedStderr();
    return s;
  }
  std::deque<SessionSettings> gui_;
  std::string log;
};

bool has(const std::string& log, const std::string& text) {
  return log.find(text) != std::string::npos;
}

// The heading error of track 1 against the simulator's truth at quantile q
// (0.5: the median), over the samples that are not near vertical.
double headingError(const Session& s, const TagSimulator& sim, double q = 0.5) {
  std::vector<double> e;
  for (int j = 0; j < s.data.nSamples; ++j) {
    const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, 10));
    if (std::fabs(tr.pitch) < 70.0) e.push_back(std::fabs(wrap180(s.data.track->heading[j] - tr.heading)));
  }
  const size_t k = static_cast<size_t>(q * static_cast<double>(e.size() - 1));
  std::nth_element(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(k), e.end());
  return e[k];
}

// A record with a hard-iron offset and soft-iron scales is named at load and
// its headings are off; with mag_calibration sphere the line gives the fit,
// the check is quiet and the heading is the truth's within 1 degree.
TEST_F(MagRecord, AnOffsetRecordIsNamedAndTheSphereFitGivesTheTruthHeading) {
  const double offset[3] = {0.08, -0.05, 0.04}, scale[3] = {1.1, 0.92, 1.0};
  const TagSimulator sim(withMagnetometerErrors(swimmingTag(50.0), offset, scale));
  const std::string steps = "calibrate 100 500\ntag_azimuth 72\n";

  Session* plain = start(sim, NetcdfRecordOptions(), steps);
  EXPECT_TRUE(has(log, "MAGNETOMETER CHECK : the field's length spreads ")) << log;
  EXPECT_TRUE(has(log, "likely an uncalibrated magnetometer (hard- or soft-iron offset): headings "
                       "cannot be trusted")) << log;
  EXPECT_FALSE(has(log, "MAG CALIBRATION : ")) << log;
  const double plainError = headingError(*plain, sim, 0.9);

  Session* fitted = start(sim, NetcdfRecordOptions(), "mag_calibration sphere\n" + steps, "fit.txt");
  EXPECT_TRUE(has(log, "MAG CALIBRATION sphere\n")) << log;
  EXPECT_TRUE(has(log, "MAG CALIBRATION : ellipsoid (offset and scales) fit, offset -0.05 ")) << log;
  EXPECT_FALSE(has(log, "MAGNETOMETER CHECK")) << log;
  EXPECT_FALSE(has(log, "REFUSED")) << log;
  const double fittedError = headingError(*fitted, sim);
  EXPECT_LT(fittedError, 1.0) << "median heading error with the fit, degrees";
  EXPECT_LT(headingError(*fitted, sim, 0.9), 2.0) << "90th percentile with the fit, degrees";
  // Without it, the calibration stretch's attitude is right and every other is off.
  EXPECT_GT(plainError, 10.0) << "90th percentile of the heading error without it, degrees";
  std::printf("heading error with the fit: median %.3f, 90 %% %.3f deg; without: median %.2f, 90 %% %.2f deg\n",
              fittedError, headingError(*fitted, sim, 0.9), headingError(*plain, sim), plainError);

  // A clean record says nothing of its magnetometer.
  const double none[3] = {0, 0, 0}, ones[3] = {1, 1, 1};
  start(TagSimulator(withMagnetometerErrors(swimmingTag(50.0), none, ones)), NetcdfRecordOptions(),
        "", "clean.txt");
  EXPECT_FALSE(has(log, "MAGNETOMETER CHECK")) << log;
  EXPECT_FALSE(has(log, "MAG CALIBRATION")) << log;
}

// An archive that marks its magnetometer as not calibrated (the toolbox's
// history names no calibration step) is fitted without the key, unless
// mag_calibration none says otherwise; a magnetometer in the sensor frame
// beside a tag-frame accelerometer is named.
TEST_F(MagRecord, AnArchiveMarkedNotCalibratedIsFitted) {
  const double offset[3] = {0.08, -0.05, 0.04}, scale[3] = {1.1, 0.92, 1.0};
  const TagSimulator sim(withMagnetometerErrors(swimmingTag(50.0), offset, scale));
  NetcdfRecordOptions raw;
  raw.magHistory = "sens_struct";
  start(sim, raw, "");
  EXPECT_TRUE(has(log, "MAG CALIBRATION : rec.nc marks its magnetometer as not calibrated; it is "
                       "fitted (mag_calibration none keeps it as it is)\n")) << log;
  EXPECT_TRUE(has(log, "MAG CALIBRATION : ellipsoid")) << log;
  EXPECT_FALSE(has(log, "MAGNETOMETER CHECK")) << log;

  start(sim, raw, "mag_calibration none\n", "none.txt");
  EXPECT_FALSE(has(log, "MAG CALIBRATION : ")) << log;
  EXPECT_TRUE(has(log, "MAGNETOMETER CHECK : the field's length spreads ")) << log;

  NetcdfRecordOptions sensorFrame;
  sensorFrame.magFrame = "sensor";
  start(sim, sensorFrame, "", "sensor.txt");
  EXPECT_TRUE(has(log, "rec.nc: variable M is in the sensor frame, A in the tag frame: the "
                       "magnetometer's axes may not be the accelerometer's\n")) << log;
  EXPECT_TRUE(has(log, "MAG CALIBRATION : rec.nc marks its magnetometer as not calibrated")) << log;

  // A calibrated one (its history names do_cal) is left as it is.
  NetcdfRecordOptions done;
  done.magHistory = "sens_struct,do_cal";
  start(sim, done, "", "done.txt");
  EXPECT_FALSE(has(log, "MAG CALIBRATION : ")) << log;

  SessionSettings g;
  Session s(&g);
  ConfigResult r;
  const std::string e = readConfigText(s, "mag_calibration ball\nend\n", &r);
  EXPECT_TRUE(has(e, "CONFIG :: bad value mag_calibration ball, keeping auto")) << e;
  EXPECT_EQ(r.problems, 1);
}

// The same record with and without its magnetometer (and of depth alone):
// the one without loads for its depth profile and dives, gives the same
// dive tables, says at load and wherever headings are asked for why there is
// no 3-D track, and a run without a window writes its dive tables.
TEST_F(MagRecord, ADepthOnlyArchiveGivesTheDiveTableOfTheFullRecord) {
  const TagSimulator sim(swimmingTag(50.0));
  start(sim, NetcdfRecordOptions(), "dive_depth 5\n", "full.txt")->writeDiveTables();
  const std::string fullTable = readFile("AllDivesStats.csv");
  const std::string fullList = readFile("allDives.txt");
  ASSERT_FALSE(fullTable.empty());

  const struct {
    const char* label;
    bool accelerometer;
    const char* loadLine;
    const char* noMagnetometer;
  } cases[] = {
      {"depth and acceleration", true,
       "rec.nc: 28500 samples at 50 Hz from A, P (no magnetometer), in the tag frame\n",
       "NO MAGNETOMETER : rec.nc holds depth and acceleration but no magnetometer: no heading, so "
       "no 3-D track and no georeferencing; depth profile and dives only\n"},
      {"depth alone", false, "rec.nc: 28500 samples at 50 Hz from P (no accelerometer, no magnetometer)\n",
       "NO MAGNETOMETER : rec.nc holds depth alone (no accelerometer, no magnetometer): no heading, "
       "so no 3-D track and no georeferencing; depth profile and dives only\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    NetcdfRecordOptions noMag;
    noMag.withMagnetometer = false;
    noMag.withAccelerometer = k.accelerometer;
    Session* s = start(sim, noMag, "dive_depth 5\n", k.accelerometer ? "depth.txt" : "alone.txt");
    ASSERT_GT(s->data.nSamples, 0) << log;
    EXPECT_TRUE(has(log, k.loadLine)) << log;
    EXPECT_TRUE(has(log, k.noMagnetometer)) << log;
    EXPECT_FALSE(has(log, "Average Magnetometer Angle")) << log;
    EXPECT_FALSE(has(log, "DECLINATION : none given")) << log;
    EXPECT_TRUE(s->data.sensors.depthOnly());
    EXPECT_EQ(s->data.sensors.accelUnit != nullptr, k.accelerometer);
    EXPECT_GE(s->tables.dives()->diveCount, 1);
    s->writeDiveTables();
    EXPECT_EQ(readFile("AllDivesStats.csv"), fullTable);
    EXPECT_EQ(readFile("allDives.txt"), fullList);

    // The strips show what the record holds: its depth, and the tag's own
    // pitch and roll when it has an accelerometer; nothing to calibrate on.
    std::vector<std::string> labels;
    for (const AngleStrip& strip : s->angleStrips(true)) labels.push_back(strip.label);
    const std::vector<std::string> expected =
        k.accelerometer ? std::vector<std::string>{"depth m", "tag pitch deg", "tag roll deg", "|A| g"}
                        : std::vector<std::string>{"depth m"};
    EXPECT_EQ(labels, expected);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->calibrateOnSuggested());
    EXPECT_TRUE(has(testing::internal::GetCapturedStderr(),
                    "NO LEVEL STRETCH SUGGESTED : the record has no magnetometer"));

    // Where headings are asked for: one line each, nothing changed.
    testing::internal::CaptureStderr();
    s->section.setPoint = 100;
    s->playback.cursor = 500;
    EXPECT_FALSE(s->setTagGrav());
    EXPECT_FALSE(s->setTagAzim());
    EXPECT_FALSE(s->typeTagAzimuth("40"));
    EXPECT_FALSE(s->fitTagAzimuth());
    EXPECT_FALSE(s->diveTagAzimuth());
    EXPECT_FALSE(s->chooseSpeedModel(SPEED_MODEL_DEPTH_RATE));
    EXPECT_FALSE(s->writeFrameTrack());
    s->toggleGeoref();
    const std::string asked = testing::internal::GetCapturedStderr();
    for (const char* what : {"the calibration (Set, Rec)", "SetAz", "a typed tag azimuth",
                             "Fit Azimuth", "Azimuth from Dives", "a speed model", "Save Track",
                             "georeferencing"})
      EXPECT_TRUE(has(asked, std::string("NO MAGNETOMETER : ") + what +
                                 " needs headings, which a record without a magnetometer does not "
                                 "give; depth profile and dives only\n")) << asked;
    EXPECT_FALSE(fileExists("rec.vec"));
    char readout[32];
    s->tagAzimuthText(readout, sizeof readout);
    EXPECT_STREQ(readout, "no magnetometer");
  }

  // The run without a window: the dive tables, no track; a calibrate step refused.
  ASSERT_TRUE(writeFile("batch.txt", "raw_smooth 10\nname rec\ndive_depth 5\nnc_file rec.nc\nend\n"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(runBatch("batch.txt", stderr), BATCH_OK);
  const std::string batch = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(batch, "BATCH batch.txt : no magnetometer: the dive tables only, no track")) << batch;
  EXPECT_EQ(readFile("AllDivesStats.csv"), fullTable);
  EXPECT_FALSE(fileExists("rec.vec"));
  ASSERT_TRUE(writeFile("steps.txt", "raw_smooth 10\nname rec\nnc_file rec.nc\ncalibrate 100 500\nend\n"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(runBatch("steps.txt", stderr), BATCH_STEP_REFUSED);
  const std::string refused = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(refused, "the record has no magnetometer (depth profile and dives only)")) << refused;
}

// A prh file without Mw (and without Aw too) loads the same way: the
// whale-frame record's dive tables equal those of the full file.
TEST_F(MagRecord, APrhFileWithoutMagnetometerGivesTheDiveTableOfTheFullFile) {
  const TagSimulator sim(swimmingTag(50.0));
  const struct {
    const char* label;
    bool magnetometer, accelerometer;
    const char* loadLine;  // empty: the full file
  } cases[] = {
      {"full", true, true, ""},
      {"no Mw", false, true, "NO MAGNETOMETER : rec.mat holds depth and acceleration but no magnetometer"},
      {"p alone", false, false, "NO MAGNETOMETER : rec.mat holds depth alone"},
  };
  std::string fullTable;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    PrhMatOptions o;
    o.withMagnetometer = k.magnetometer;
    o.withAccelerometer = k.accelerometer;
    ASSERT_TRUE(writePrhMat(sim, "rec.mat", o));
    testing::internal::CaptureStderr();
    Session* s = startWithConfig(&gui_.emplace_back(),
                                 "raw_smooth 10\nname rec\ndive_depth 5\nmat_file rec.mat\nend\n",
                                 "rec.txt");
    log = testing::internal::GetCapturedStderr();
    ASSERT_NE(s->data.track, nullptr) << log;
    EXPECT_EQ(s->data.sensors.depthOnly(), !k.magnetometer) << log;
    s->writeDiveTables();
    if (fullTable.empty()) {
      fullTable = readFile("AllDivesStats.csv");
      ASSERT_FALSE(fullTable.empty());
      EXPECT_FALSE(has(log, "NO MAGNETOMETER")) << log;
    } else {
      EXPECT_EQ(readFile("AllDivesStats.csv"), fullTable);
      EXPECT_TRUE(has(log, k.loadLine)) << log;
    }
  }
  // The magnetometer without the accelerometer is still refused.
  PrhMatOptions o;
  o.withAccelerometer = false;
  ASSERT_TRUE(writePrhMat(sim, "rec.mat", o));
  ASSERT_TRUE(writeFile("batch.txt", "raw_smooth 10\nname rec\nmat_file rec.mat\nend\n"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(runBatch("batch.txt", stderr), BATCH_NO_RECORD);
  log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(log, "no variable Aw (the accelerometer, whale frame)")) << log;
}

// The real pilot-whale archive (acceleration and depth, no magnetometer)
// loads with its dives.
TEST_F(MagRecord, RealRecordWithoutMagnetometerLoadsWithItsDives) {
  SKIP_WITHOUT_REALDATA();
  ASSERT_TRUE(writeFile("testset5.nc", readFile(realDataPath("tags/testset5.nc"))));
  testing::internal::CaptureStderr();
  Session* s = startWithConfig(&gui_.emplace_back(), "name pilot\nraw_smooth 1\nnc_file testset5.nc\nend\n", "pilot.txt");
  log = testing::internal::GetCapturedStderr();
  ASSERT_GT(s->data.nSamples, 10000) << log;
  EXPECT_TRUE(has(log, "NO MAGNETOMETER : testset5.nc holds depth and acceleration")) << log;
  EXPECT_TRUE(has(log, "testset5.nc: 75477 samples at 5 Hz from A, P (no magnetometer), in the tag frame")) << log;
  EXPECT_GE(s->tables.dives()->diveCount, 5) << log;
  EXPECT_GT(-s->settings->track.bottomZ, 100.0f);  // a pilot whale's deep dives, m
}

// The real calibrated archives pass the check without a line, and are not
// fitted: the beaked whale's magnetometer is in the animal frame (marked
// calibrated), the killer whale's prh file says nothing.
TEST_F(MagRecord, RealCalibratedArchivesPassTheCheck) {
  SKIP_WITHOUT_REALDATA();
  const struct {
    const char* file;
    const char* key;
  } cases[] = {{"beaked_whale.nc", "nc_file"}, {"corky210816-97_10Hzprh.mat", "mat_file"}};
  // At the full rate and at the default smoothing (whose means over a
  // turning animal's windows shorten the field).
  for (const char* smoothing : {"raw_smooth 1\n", ""})
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + smoothing);
    ASSERT_TRUE(writeFile(k.file, readFile(realDataPath(std::string("tags/") + k.file))));
    testing::internal::CaptureStderr();
    Session* s = startWithConfig(&gui_.emplace_back(),
                                 std::string("name real\n") + smoothing + k.key + " " + k.file + "\nend\n",
                                 "real.txt");
    log = testing::internal::GetCapturedStderr();
    ASSERT_GT(s->data.nSamples, 200) << log;
    EXPECT_FALSE(has(log, "MAGNETOMETER CHECK")) << log;
    EXPECT_FALSE(has(log, "MAG CALIBRATION")) << log;
    EXPECT_FALSE(has(log, "NO MAGNETOMETER")) << log;
  }
}
