// The tag simulator: its true motion is self-consistent, its sensors follow the
// conventions the reconstruction needs, and a record it writes reconstructs to
// its own truth through the program's loader and orientation code.
#include "ConfigRun.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SensorRecord.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagCalibration.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "constants.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double angleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

}  // namespace

// A resting, level animal heading north with the tag aligned: 1 g up, and the
// field pointing to magnetic north and down.
TEST(TagSimulator, SensorsOfALevelAnimalAtRest) {
  TagScenario sc;
  sc.rawRate = 10.0;
  sc.declination = 0.0;
  sc.inclination = 60.0;
  sc.fieldStrength = 0.5;
  TagScenario::Segment s;
  s.duration = 10.0;
  s.speed = 0.0;
  sc.segments.push_back(s);
  TagSimulator sim(sc);
  ASSERT_EQ(sim.rawCount(), 100);
  double a[3], m[3];
  sim.accel(50, a);
  sim.mag(50, m);
  EXPECT_NEAR(a[0], 0.0, 1e-6);
  EXPECT_NEAR(a[1], 0.0, 1e-6);
  EXPECT_NEAR(a[2], 1.0, 1e-6);
  EXPECT_NEAR(m[0], 0.0, 1e-6);
  EXPECT_NEAR(m[1], 0.5 * std::cos(60.0 * kRadPerDeg), 1e-6);
  EXPECT_NEAR(m[2], -0.5 * std::sin(60.0 * kRadPerDeg), 1e-6);
  double la[3], lm[3];
  sim.leftHanded(50, la, lm);
  EXPECT_NEAR(lm[1], -m[1], 1e-9);
  EXPECT_NEAR(sim.depth(50), sc.startDepth, 1e-9);
}

// Body axes follow the angle conventions: heading = atan2(F.x, F.y), pitch =
// -asin(F.z) (nose-down positive), roll = atan2(port.z, dorsal.z).
TEST(TagSimulator, BodyAxesMatchTheAngleConventions) {
  const double cases[][3] = {{0, 0, 0}, {90, 0, 0}, {-135, 30, 0}, {45, -20, 25}, {170, 60, -70}};
  for (const auto& c : cases) {
    double r[3][3];
    TagSimulator::bodyToWorld(c[0], c[1], c[2], r);
    const double f[3] = {r[0][1], r[1][1], r[2][1]};
    const double d[3] = {r[0][2], r[1][2], r[2][2]};
    const double port[3] = {-r[0][0], -r[1][0], -r[2][0]};
    EXPECT_NEAR(std::atan2(f[0], f[1]) * kDegPerRad, c[0], 1e-9) << c[0];
    EXPECT_NEAR(-std::asin(f[2]) * kDegPerRad, c[1], 1e-9) << c[1];
    EXPECT_NEAR(std::atan2(port[2], d[2]) * kDegPerRad, c[2], 1e-9) << c[2];
  }
}

// The path is the integral of speed along the forward axis: depth changes by
// v sin(pitch) and the horizontal step by v (F.x, F.y).
TEST(TagSimulator, PathFollowsSpeedAlongTheForwardAxis) {
  TagScenario sc;
  sc.rawRate = 20.0;
  TagScenario::Segment s;
  s.duration = 60.0;
  s.heading = 60.0;
  s.pitch = 20.0;
  s.speed = 2.0;
  sc.segments.push_back(s);
  TagSimulator sim(sc);
  const TagSimulator::Truth a = sim.truthAt(10.0), b = sim.truthAt(40.0);
  const double dist = 2.0 * 30.0;
  EXPECT_NEAR(b.z - a.z, -dist * std::sin(20.0 * kRadPerDeg), 1e-6);
  const double horiz = dist * std::cos(20.0 * kRadPerDeg);
  EXPECT_NEAR(b.x - a.x, horiz * std::sin(60.0 * kRadPerDeg), 1e-6);
  EXPECT_NEAR(b.y - a.y, horiz * std::cos(60.0 * kRadPerDeg), 1e-6);
  EXPECT_NEAR(sim.depth(400), -sim.truthAt(20.0).z, 1e-4);  // sample 400 is t = 20 s
}

// Dives reach about their depth, turns end on the requested heading, and the
// fluking oscillation shows in the pitch.
TEST(TagSimulator, ScenarioSteeringReachesItsTargets) {
  TagScenario sc = TagScenario::shortRecord(25.0);
  TagSimulator sim(sc);
  double deepest = 0.0;
  for (int i = 0; i < sim.rawCount(); ++i) deepest = std::max(deepest, sim.depth(i));
  EXPECT_NEAR(deepest, sc.dives[0].depth, 2.0);
  EXPECT_NEAR(angleDiff(sim.truthAt(95.0).heading, 120.0), 0.0, 1e-6);
  EXPECT_NEAR(angleDiff(sim.truthAt(150.0).heading, -60.0), 0.0, 1e-6);
  double lo = 1e9, hi = -1e9;
  for (double t = 140.0; t < 144.0; t += 0.04) {
    lo = std::min(lo, sim.truthAt(t).pitch);
    hi = std::max(hi, sim.truthAt(t).pitch);
  }
  EXPECT_GT(hi - lo, 8.0);  // +-5 degrees of fluking at 0.25 Hz
}

// The strongest check of the sensor conventions: a simulated binary DTAG
// record, loaded, calibrated on a level stretch with the tag azimuth set to the
// magnetic heading there and dead-reckoned, gives back the true heading, pitch
// and roll of every held stretch (the mount is oblique, declination 10 deg),
// and the true horizontal displacement.
class TagSimulatorTruth : public TempDirTest {};

TEST_F(TagSimulatorTruth, RecordReconstructsToItsTruth) {
  const TagScenario sc = TagScenario::steadyStretches(50.0);
  TagSimulator sim(sc);
  TagWriter writer(sim);
  ASSERT_TRUE(writer.writeBinaryDtag("steady.bin"));
  ASSERT_TRUE(writer.writeDtagCalibration("DTAG7.txt"));

  SessionSettings gui;
  gui.record.rawSampleRate = 50.0f;
  gui.record.rawSmooth = 10;
  gui.record.declination = static_cast<float>(sc.declination);
  gui.track.defaultSpeed = 1.0f;  // the scenario's speed
  Track track(&gui.record, &gui.track, 0);
  SensorRecord sensors;
  TagCalibration calibration;
  StreamCapture quiet(2);
  RawRecord rec = readRawRecord(rawReadRequest("steady.bin", 0, gui.record), RAW_BINARY_DTAG);
  const int n = startRawTrack(track, sensors, calibration, rec, "steady.bin");
  ASSERT_EQ(n, sim.decimatedCount(10));

  // Calibrate on the middle of the first, level stretch (10 ... 25 s).
  const int k = 10;
  auto sampleAt = [&](double t) { return static_cast<int>((t * 50.0 - k + 0.5) / k); };
  ASSERT_TRUE(track.SetGrav(sensors, calibration, sampleAt(10.0), sampleAt(25.0)));
  calibration.setTagAzimuth(static_cast<float>(sc.segments[0].heading - sc.declination));
  track.defineTrack(sensors, calibration, 0, n);
  quiet.finish();

  double start = 0.0;
  for (const TagScenario::Segment& seg : sc.segments) {
    const double t0 = start + 10.0, t1 = start + 25.0;  // held part of the stretch
    for (double t = t0; t <= t1; t += 5.0) {
      const int j = sampleAt(t);
      const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, k));
      EXPECT_NEAR(angleDiff(track.heading[j], tr.heading), 0.0, 0.05) << "t " << t;
      EXPECT_NEAR(track.pitch[j], tr.pitch, 0.05) << "t " << t;
      EXPECT_NEAR(angleDiff(track.roll[j], tr.roll), 0.0, 0.05) << "t " << t;
      EXPECT_NEAR(track.z[j], tr.z, 0.05) << "t " << t;
    }
    const int j0 = sampleAt(t0), j1 = sampleAt(t1);
    const TagSimulator::Truth a = sim.truthAt(sim.centreTime(j0, k));
    const TagSimulator::Truth b = sim.truthAt(sim.centreTime(j1, k));
    EXPECT_NEAR(track.x[j1] - track.x[j0], b.x - a.x, 0.05) << "heading " << seg.heading;
    EXPECT_NEAR(track.y[j1] - track.y[j0], b.y - a.y, 0.05) << "heading " << seg.heading;
    start += seg.duration;
  }
}

// The command-line tool writes every layout with a configuration that names
// existing files, and the "tag_id" record whose header is a configuration
// loads as a binary DTAG record of tag 7.
TEST_F(TagSimulatorTruth, CommandLineWritesLoadableData) {
  ASSERT_EQ(runTool("tagsim", "--out . --name t --format bin,mt,amd,dma,3f,tagid,nc,mat --duration 30 --rate 10 "
                              "--smooth 2 --fixes 5 2>/dev/null"),
            0);
  const char* expectedFiles[] = {"t.bin",      "DTAG7.txt",  "t_bin.txt",  "tI00001.MT", "tP00001.MT",
                                 "t_mt.txt",   "t.amd",      "t_amd.txt",  "t.dma",      "t_dma.txt",
                                 "t_acc.txt",  "t_mag.txt",  "t_pres.txt", "t_3f.txt",   "t_id.bin",
                                 "t_truth.txt", "t_fix.txt", "t.nc",       "t_nc.txt",   "t.mat",
                                 "t_mat.txt"};
  for (const char* f : expectedFiles) EXPECT_TRUE(fileExists(f)) << f;
  EXPECT_NE(readFile("t_mt.txt").find("tag ACOU\n"), std::string::npos);
  EXPECT_NE(readFile("t_mt.txt").find("acou_raw t 1\n"), std::string::npos);
  EXPECT_NE(readFile("t_bin.txt").find("raw_sample 10\nraw_smooth 2\n"), std::string::npos);
  EXPECT_EQ(readFile("t_fix.txt").rfind("HMS ", 0), 0u);
  const std::string id = readFile("t_id.bin");
  EXPECT_EQ(id.rfind("DTAG 7 ", 0), 0u);
  EXPECT_NE(id.find(std::string(" tag_id") + '\0'), std::string::npos);

  SessionSettings gui;
  gui.record.rawSampleRate = 10.0f;
  gui.record.rawSmooth = 2;
  Track track(&gui.record, &gui.track, 0);
  SensorRecord sensors;
  TagCalibration calibration;
  StreamCapture quiet(2);
  RawRecord rec = readRawRecord(rawReadRequest("t_id.bin", 0, gui.record), RAW_BINARY_DTAG);
  const int n = startRawTrack(track, sensors, calibration, rec, "t_id.bin");
  quiet.finish();
  EXPECT_EQ(n, 300 / 2 - 1);
  EXPECT_EQ(sensors.tagNumber, 7);

  // Each layout's configuration, "t_<format word>.txt", names the data the
  // layout's writer made with the layout's own key: read back, it selects
  // that layout and nothing in it is an unknown word.
  for (const RawLayout& layout : rawLayouts()) {
    if (!TagWriter::writes(layout.code)) continue;
    SCOPED_TRACE(layout.displayName);
    SessionSettings g;
    Session wp(&g);
    ConfigResult result;
    const std::string said =
        readConfigText(wp, readFile(std::string("t_") + layout.simWord + ".txt"), &result);
    EXPECT_EQ(result.rawFormat, layout.code);
    EXPECT_EQ(result.loaderChoice, layout.code == RAW_ACOUSONDE ? LOADER_ACOU : LOADER_RAW);
    EXPECT_EQ(std::string(wp.data.dataFileName), std::string("t") + layout.fileEnding);
    EXPECT_EQ(said.find("unknown word"), std::string::npos) << said;
  }
}
