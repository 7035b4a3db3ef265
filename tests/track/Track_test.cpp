/*
 * Tests the Track sample store and the SensorRecord it reads raw series from. A Track keeps
 * pointers to a SessionSettings' record and track settings, so those settings must outlive it. Its
 * series exist only after allocTrackMem, and the calculations read x, y, z, forward axes or sensor
 * units filled in by each test. StreamCapture(2) collects what the code writes to standard error,
 * and finish returns that text, so the printed lines are checked as well as the values.
 */
#include "Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "SensorRecord.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "acouSpeed.h"
#include "constants.h"

namespace {

// Writes one row of an n-by-3 series; i must be below the series' sample count.
void setVec(float (*v)[3], int i, float a, float b, float c) {
  v[i][0] = a;
  v[i][1] = b;
  v[i][2] = c;
}

// A track of n samples, allocated with the store's own allocation.
struct SmallTrack {
  SessionSettings gui;
  Track* track;
  // gui is declared before track, so it is built before its addresses are passed to the Track. The
  // capture keeps the allocation message out of the test output.
  explicit SmallTrack(int n, int trackIndex = 0) : track(new Track(&gui.record, &gui.track, trackIndex)) {
    StreamCapture quiet(2);
    track->allocTrackMem(n);
    quiet.finish();
  }
  ~SmallTrack() { delete track; }
  // The destructor deletes track, so a copy would delete it twice; copying is disabled.
  SmallTrack(const SmallTrack&) = delete;
  SmallTrack& operator=(const SmallTrack&) = delete;
};

}  // namespace

TEST(TrackStoreTest, ConstructorColourRibbonAndFlowNoiseRecord) {
  struct Case { int trackIndex; int animal; float colour[3]; float halfWidth, depth; };
  // Colour follows the track index: even indices get one colour and odd ones the other. Ribbon
  // size follows the animal: blue, humpback and beaked get 2.0 by 1.0, the others 0.6 by 0.2.
  const Case cases[] = {
      {0, ANIMAL_BLUE, {0.5f, 1.0f, 1.0f}, 2.0f, 1.0f},
      {1, ANIMAL_PILOT, {1.0f, 0.8f, 0.0f}, 0.6f, 0.2f},
      {0, ANIMAL_DOLPHIN, {0.5f, 1.0f, 1.0f}, 0.6f, 0.2f},
      {1, ANIMAL_MANATEE, {1.0f, 0.8f, 0.0f}, 0.6f, 0.2f},
      {2, ANIMAL_HUMPBACK, {0.5f, 1.0f, 1.0f}, 2.0f, 1.0f},
      {0, ANIMAL_BEAKED, {0.5f, 1.0f, 1.0f}, 2.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.trackIndex << " animal " << c.animal);
    SessionSettings gui;
    gui.record.animal = c.animal;
    // Three distinct values, all exact in float, so EXPECT_EQ shows each coefficient reached its
    // own field of the acoustic model.
    gui.track.speedParms[0] = 1.5f;
    gui.track.speedParms[1] = -2.5f;
    gui.track.speedParms[2] = 3.25f;
    Track t(&gui.record, &gui.track, c.trackIndex);
    for (int i = 0; i < 3; i++) EXPECT_EQ(t.ribbon.trackColour[i], c.colour[i]);
    EXPECT_EQ(t.ribbon.ribbonHalfWidth, c.halfWidth);
    EXPECT_EQ(t.ribbon.ribbonDepth, c.depth);
    EXPECT_EQ(t.record, &gui.record);
    EXPECT_EQ(t.settings, &gui.track);
    EXPECT_FALSE(t.speedModelActive);
    EXPECT_EQ(t.sampleCount, 0);
    EXPECT_EQ(t.x, nullptr);
    EXPECT_EQ(t.sampleInterval, 0.0f);
    ASSERT_NE(t.acou, nullptr);
    // The time step stays 0 while the sample interval is 0, before any data set sets it.
    EXPECT_EQ(t.acou->timeStep, 0.0f);
    EXPECT_EQ(t.acou->coefA, 1.5f);
    EXPECT_EQ(t.acou->coefB, -2.5f);
    EXPECT_EQ(t.acou->coefC, 3.25f);
  }
}

TEST(TrackStoreTest, AllocTrackMemFillsEverySeries) {
  SessionSettings gui;
  Track t(&gui.record, &gui.track, 1);
  const int n = 7;
  StreamCapture err(2);
  t.allocTrackMem(n);
  // The exact text of the one message written during allocation.
  EXPECT_EQ(err.finish(), "Track: Alloc Memory\n");
  EXPECT_EQ(t.sampleCount, n);

  float* zeroSeries[] = {t.x,         t.y,        t.z,          t.heading,    t.pitch,
                         t.roll,      t.headingRate, t.pitchRate, t.yawRate,  t.dynAccel,
                         t.northAccel, t.vertSpeed, t.flukeSignal, t.modelSpeed};
  for (float* s : zeroSeries) {
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < n; i++) EXPECT_EQ(s[i], 0.0f);
  }
  float(*zeroVectors[])[3] = {t.ribbon.ribbonTop1,    t.ribbon.ribbonTop2, t.ribbon.ribbonBottom1,
                              t.ribbon.ribbonBottom2, t.axes.dorsal,       t.axes.ventral,
                              t.axes.lateral,         t.axes.forward,      t.ribbon.flukePoint,
                              t.ribbon.flukeColour};
  for (auto v : zeroVectors) {
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < n; i++)
      for (int c = 0; c < 3; c++) EXPECT_EQ(v[i][c], 0.0f);
  }
  for (int i = 0; i < n; i++) {
    // Sound speed starts at -0.1 rather than 0, and each sample's colour starts as the track
    // colour.
    EXPECT_EQ(t.soundSpeed[i], -0.1f);
    for (int c = 0; c < 3; c++) EXPECT_EQ(t.ribbon.sampleColour[i][c], t.ribbon.trackColour[c]);
  }
  // The tag-coordinate series belong to raw data sets only: they are the
  // record's references, none before a raw load.
  const SensorRecord sensors;
  EXPECT_EQ(sensors.accelUnit, nullptr);
  EXPECT_EQ(sensors.magUnit, nullptr);
  EXPECT_EQ(sensors.eastRef, nullptr);
  EXPECT_EQ(sensors.northRef, nullptr);

  // A second allocation gives a fresh store of the new size.
  t.x[0] = 42.0f;
  // Nonzero marks that the second allocation must not carry over.
  t.soundSpeed[0] = 3.0f;
  StreamCapture quiet(2);
  t.allocTrackMem(3);
  quiet.finish();
  EXPECT_EQ(t.sampleCount, 3);
  EXPECT_EQ(t.x[0], 0.0f);
  EXPECT_EQ(t.soundSpeed[2], -0.1f);
  EXPECT_EQ(t.flukeSignal[2], 0.0f);
}

TEST(TrackStoreTest, SetMaxDepth) {
  struct Case { const char* name; float z[8]; int n; float bottom; };
  // The scan covers only indices 5 through n - 1 and keeps the smallest z. An empty range leaves
  // bottomZ at 100, as when n is 5 or 0. In "n below the sample count", the -99 at index 7 lies
  // past n = 7 and is skipped, so the result is -2.
  const Case cases[] = {
      {"deep sample 3 ignored", {0, 0, 0, -500, 0, -2, -30, -4}, 8, -30},
      {"deepest is the last", {-9, -9, -9, -9, -9, -1, -2, -3}, 8, -3},
      {"n = 5: no sample counts", {-1, -2, -3, -4, -5, -6, -7, -8}, 5, 100},
      {"n = 0", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 100},
      {"at the surface", {0, 0, 0, 0, 0, 0, 0, 0}, 8, 0},
      {"n below the sample count", {0, 0, 0, 0, 0, -1, -2, -99}, 7, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTrack s(8);
    for (int i = 0; i < 8; i++) s.track->z[i] = c.z[i];
    StreamCapture err(2);
    s.track->setMaxDepth(c.n);
    const std::string line = err.finish();
    // The result goes into the shared track settings, not into the Track.
    EXPECT_EQ(s.gui.track.bottomZ, c.bottom);
    std::ostringstream want;
    // Built with the same stream formatting, so 100, -30 and 0 print exactly as the code prints
    // them.
    want << "MAX DEPTH " << c.bottom << "\n";
    EXPECT_EQ(line, want.str());
  }
}

TEST(TrackStoreTest, CalcPathLength) {
  SmallTrack s(4);
  Track& t = *s.track;
  // The legs are a 3-4-5 step of 5, a vertical drop of 12, then a repeated point of length 0. So 0
  // to 3 gives 17; an empty range or a reversed one such as (3, 1) gives 0.
  const float pts[4][3] = {{0, 0, 0}, {3, 4, 0}, {3, 4, -12}, {3, 4, -12}};
  for (int i = 0; i < 4; i++) {
    t.x[i] = pts[i][0];
    t.y[i] = pts[i][1];
    t.z[i] = pts[i][2];
  }
  EXPECT_EQ(t.calcPathLength(0, 1), 5.0f);
  EXPECT_EQ(t.calcPathLength(0, 3), 17.0f);
  EXPECT_EQ(t.calcPathLength(2, 2), 0.0f);
  EXPECT_EQ(t.calcPathLength(3, 1), 0.0f);
}

TEST(TrackStoreTest, CalcAverageAngle) {
  const int n = 12;
  SmallTrack s(n);
  Track& t = *s.track;
  t.sampleInterval = 0.5f;  // s

  for (int i = 0; i < n; i++) setVec(t.axes.forward, i, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(t.calcAverageAngle(1, 10), 0.0f);

  // Slightly over-long unit vectors: the dot products round above 1 (or below
  // -1) and count as 1 (or -1) instead of giving no number.
  for (int i = 0; i < n; i++) setVec(t.axes.forward, i, 1.0000001f, 0.0f, 0.0f);
  EXPECT_EQ(t.calcAverageAngle(1, 10), 0.0f);
  for (int i = 0; i < n; i++)
    setVec(t.axes.forward, i, (i % 4 < 2) ? 1.0000001f : -1.0000001f, 0, 0);
  const float flip = t.calcAverageAngle(2, 5);  // every pair i - 1, i + 1 is reversed
  EXPECT_FALSE(std::isnan(flip));
  EXPECT_NEAR(flip, 4 * 2 * kPi / (3 * 0.5), 1e-5);

  // Turning by d radians per sample about the vertical: each term spans two
  // samples (2 d) and counts twice, and the end - start + 1 terms are divided
  // by end - start sample intervals.
  const double d = 0.01;
  for (int i = 0; i < n; i++)
    setVec(t.axes.forward, i, static_cast<float>(std::sin(i * d)),
           static_cast<float>(std::cos(i * d)), 0.0f);
  const int start = 2, end = 9;
  // With d = 0.01 this is 8 * 2 * 0.02 / 3.5, about 0.0914 rad/s.
  const double want = (end - start + 1) * 2 * (2 * d) / ((end - start) * 0.5);
  EXPECT_NEAR(t.calcAverageAngle(start, end), want, 1e-3 * want);
}

// The record's references are owned: moving hands the series over (the
// record moved from has none, the one moved over frees its own), clear frees
// them and sets every field back.
TEST(TrackStoreTest, SensorRecordHandsItsSeriesOver) {
  SensorRecord a;
  a.allocate(3);
  a.accelUnit[2][1] = 0.5f;
  a.tagNumber = 7;
  a.avgMagAngle = 1.25f;
  a.animalFrameRecord = true;
  // The address is kept to show that the move passes over the same array, not a copy.
  float(*const series)[3] = a.accelUnit;

  SensorRecord b(std::move(a));
  EXPECT_EQ(b.accelUnit, series);
  EXPECT_EQ(b.accelUnit[2][1], 0.5f);
  EXPECT_TRUE(b.hasAllSeries());
  EXPECT_EQ(b.tagNumber, 7);
  EXPECT_EQ(b.avgMagAngle, 1.25f);
  EXPECT_TRUE(b.animalFrameRecord);
  EXPECT_FALSE(a.hasAxisReferences());
  EXPECT_EQ(a.magUnit, nullptr);
  EXPECT_EQ(a.tagNumber, 0);
  EXPECT_FALSE(a.animalFrameRecord);

  SensorRecord c;
  c.allocate(5);  // freed when b's series take its place
  c = std::move(b);
  EXPECT_EQ(c.accelUnit, series);
  // The record moved from by assignment is left without series.
  EXPECT_EQ(b.eastRef, nullptr);

  c.clear();
  for (float(*v)[3] : {c.accelUnit, c.magUnit, c.eastRef, c.northRef}) EXPECT_EQ(v, nullptr);
  EXPECT_EQ(c.tagNumber, 0);
  EXPECT_EQ(c.avgMagAngle, 0.0f);
  EXPECT_FALSE(c.animalFrameRecord);
}

TEST(TrackStoreTest, CalcAverageMagAngle) {
  SensorRecord t;
  // Only the two series that the calculation reads are set, directly and zero-filled, without
  // allocate.
  t.accelUnit = new float[4][3]();
  t.magUnit = new float[4][3]();
  setVec(t.accelUnit, 0, 0, 0, 1);
  setVec(t.magUnit, 0, 0, 0, -1);  // opposite: angle acos(1) = 0
  setVec(t.accelUnit, 1, 0, 0, 1);
  setVec(t.magUnit, 1, 1, 0, 0);  // perpendicular: pi / 2
  setVec(t.accelUnit, 2, 1, 0, 0);
  setVec(t.magUnit, 2, 1, 0, 0);  // never read: the range ends before it

  StreamCapture err(2);
  // The range (0, 2) averages samples 0 and 1: (0 + pi / 2) / 2 = pi / 4.
  const float mean = t.calcAverageMagAngle(0, 2);
  const std::string line = err.finish();
  EXPECT_NEAR(mean, kPi / 4, 1e-6);  // radians
  // A prefix check: only "45" is fixed, so later digits of the printed degrees may vary.
  EXPECT_EQ(line.rfind("Average Magnetometer Angle = 45", 0), 0u) << line;  // degrees
  EXPECT_EQ(line.back(), '\n');

  StreamCapture err2(2);
  // An empty range averages no samples; the result is NaN, and it is printed as such.
  const float empty = t.calcAverageMagAngle(1, 1);
  const std::string line2 = err2.finish();
  EXPECT_TRUE(std::isnan(empty));
  EXPECT_EQ(line2.rfind("Average Magnetometer Angle = ", 0), 0u);
  EXPECT_NE(line2.find("nan"), std::string::npos) << line2;
}
