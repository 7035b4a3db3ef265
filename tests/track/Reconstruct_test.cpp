// Reconstruction of a simulated deployment end to end (sensor file -> raw
// loader -> calibration -> body axes, angles, dead reckoning), the tag-frame
// operations of the central object, and body axes from Euler angles.
//
// World: x east, y north, z up (m). Angles in degrees, heading 0 north;
// pitch positive nose-down; roll positive starboard-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "TrackFiles.h"
#include "constants.h"
#include "Session.h"

namespace {

constexpr double kRawRate = 50.0;  // Hz
constexpr int kSmooth = 10;        // raw samples per track sample

// Level swimming for two minutes (the calibration stretch), then turns,
// descents, ascents and rolls at constant speed; no fluking.
TagScenario truthScenario(double mountH, double mountP, double mountR, double declination) {
  TagScenario sc;
  sc.rawRate = kRawRate;
  sc.declination = declination;
  sc.inclination = 60.0;
  sc.mountHeading = mountH;
  sc.mountPitch = mountP;
  sc.mountRoll = mountR;
  sc.turnTime = 40.0;
  sc.startDepth = 10.0;
  sc.addLegs({{120, 40, 0, 0},
               {90, 130, 0, 20},
               {90, -150, 30, 0},
               {90, -60, -25, -35},
               {90, 170, 0, 60},
               {80, 10, 50, -10}},
              1.0);
  return sc;
}

class Reconstruct : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.rawSampleRate = static_cast<float>(kRawRate);
    gui.record.rawSmooth = kSmooth;
    testing::internal::CaptureStderr();
    wp = new Session(&gui);
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    delete wp;
    TempDirTest::TearDown();
  }

  // Writes the simulated record as a binary DTAG file with its calibration
  // and loads it into track 1 as the start-up does.
  void loadRecord(const TagSimulator& sim, TagWriter::Axes axes = TagWriter::kLoaderReady) {
    TagWriter w(sim);
    w.axes = axes;
    ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
    ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
    testing::internal::CaptureStderr();
    wp->data.track = new Track(&gui.record, &gui.track, 0);
    RawRecord rec = readRawRecord(rawReadRequest("rec.bin", 0, gui.record), RAW_BINARY_DTAG);
    const int count =
        startRawTrack(*wp->data.track, wp->data.sensors, wp->calibration, rec, "rec.bin");
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(count, sim.decimatedCount(kSmooth));
    wp->data.nSamples = count;
    gui.track.dataState = DATA_RAW;
  }

  // A track without raw references (as from a frame-track or wtk file).
  void plainTrack(int n) {
    testing::internal::CaptureStderr();
    wp->data.track = new Track(&gui.record, &gui.track, 0);
    wp->data.track->allocTrackMem(n);
    testing::internal::GetCapturedStderr();
    wp->data.nSamples = n;
  }

  SessionSettings gui;
  Session* wp = nullptr;
};

// ---- the truth test ----------------------------------------------------------

// Calibrated on the level stretch with the tag azimuth set to the animal's
// magnetic heading there, the rebuilt angles match the simulated animal at
// each track sample's true time (the centre of its decimation window), and at
// constant speed the dead-reckoned track matches the true horizontal path.
TEST_F(Reconstruct, RebuiltTrackMatchesTheSimulatedAnimal) {
  const struct {
    const char* name;
    double mountH, mountP, mountR;  // tag on the body, degrees
    double declination;             // degrees east
  } cases[] = {
      {"oblique mount, no declination", 30.0, -20.0, 50.0, 0.0},
      {"inverted mount, declination 10", 150.0, 35.0, -110.0, 10.0},
      {"oblique mount, declination -12", 30.0, -20.0, 50.0, -12.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagSimulator sim(truthScenario(c.mountH, c.mountP, c.mountR, c.declination));
    loadRecord(sim);
    Track& t = *wp->data.track;
    const int n = wp->data.nSamples;
    gui.track.defaultSpeed = 1.0f;  // the simulated speed, m/s
    gui.record.declination = static_cast<float>(c.declination);
    gui.track.georefShiftPending = true;

    // Calibration stretch: 20 ... 100 s of the level first leg.
    wp->section.setPoint = static_cast<int>(20.0 * kRawRate / kSmooth);
    wp->playback.cursor = static_cast<int>(100.0 * kRawRate / kSmooth);
    testing::internal::CaptureStderr();
    wp->setTagGrav();
    ASSERT_EQ(gui.track.dataState, DATA_CALIBRATED);
    wp->rotateTag(static_cast<float>(40.0 - c.declination));  // magnetic heading of the leg
    t.defineTrack(wp->data.sensors, wp->calibration, 0, n);
    testing::internal::GetCapturedStderr();
    ASSERT_FLOAT_EQ(wp->calibration.tagAzimuth(), static_cast<float>(40.0 - c.declination));

    double sum2[3] = {0, 0, 0}, worst[3] = {0, 0, 0};
    int used = 0;
    double worstShift = 0.0, path = 0.0;
    const TagSimulator::Truth first = sim.truthAt(sim.centreTime(0, kSmooth));
    TagSimulator::Truth prev = first;
    for (int j = 0; j < n; ++j) {
      const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kSmooth));
      path += std::hypot(tr.x - prev.x, tr.y - prev.y);
      prev = tr;
      if (std::fabs(tr.pitch) < 80.0) {  // heading and roll lose meaning at the poles
        const double err[3] = {wrap180(t.heading[j] - tr.heading), t.pitch[j] - tr.pitch,
                               wrap180(t.roll[j] - tr.roll)};
        for (int a = 0; a < 3; ++a) {
          sum2[a] += err[a] * err[a];
          worst[a] = std::max(worst[a], std::fabs(err[a]));
        }
        ++used;
      }
      // Displacement since the first sample against the true one.
      const double dx = (t.x[j] - t.x[0]) - (tr.x - first.x);
      const double dy = (t.y[j] - t.y[0]) - (tr.y - first.y);
      if (path > 50.0) worstShift = std::max(worstShift, std::hypot(dx, dy) / path);
    }
    ASSERT_GT(used, n - 5);
    const char* names[3] = {"heading", "pitch", "roll"};
    for (int a = 0; a < 3; ++a) {
      EXPECT_LT(std::sqrt(sum2[a] / used), 0.5) << names[a] << " RMS error, degrees";
      EXPECT_LT(worst[a], 1.0) << names[a] << " largest error, degrees";
    }
    EXPECT_LT(worstShift, 0.01) << "horizontal displacement error / distance travelled";
    EXPECT_GT(path, 500.0);
    EXPECT_EQ(t.x[0], 0.0f) << "starts at the origin while the georeferencing shift is pending";
    delete wp->data.track;
    wp->data.track = nullptr;
  }
}

// ---- tag-frame operations of the central object --------------------------------

TEST_F(Reconstruct, SetTagGravCalibratesOnlyOnAUsableStretch) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  const struct {
    int setPoint, cursor;
    int state;  // expected dataState afterwards
  } cases[] = {{60, 60, DATA_RAW}, {90, 30, DATA_RAW}, {30, 90, DATA_CALIBRATED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setPoint << " ... " << c.cursor);
    gui.track.dataState = DATA_RAW;
    wp->section.setPoint = c.setPoint;
    wp->playback.cursor = c.cursor;
    testing::internal::CaptureStderr();
    wp->setTagGrav();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gui.track.dataState, c.state);
    EXPECT_EQ(wp->calibration.calibrated(), c.state == DATA_CALIBRATED);
    EXPECT_EQ(err.find("Track Made") != std::string::npos, c.state == DATA_CALIBRATED) << err;
  }
}

TEST_F(Reconstruct, RotateTagTurnsTheTagOnlyWhenCalibrated) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  wp->section.setPoint = 10;
  wp->playback.cursor = 150;
  testing::internal::CaptureStderr();
  wp->setTagGrav();
  testing::internal::GetCapturedStderr();
  Track& t = *wp->data.track;
  const float x100 = t.x[100], fwd100 = t.axes.forward[100][0];
  const struct {
    int state;
    float azimuth;  // expected tagAzimuth after rotateTag(5)
  } cases[] = {{DATA_RAW, 0.0f}, {DATA_TRACK, 0.0f}, {DATA_CALIBRATED, 5.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dataState " << c.state);
    wp->calibration.setTagAzimuth(0.0f);
    const float row0 = wp->calibration.tagToAnimal()[0][0];
    gui.track.dataState = c.state;
    wp->rotateTag(5.0f);
    EXPECT_EQ(wp->calibration.tagAzimuth(), c.azimuth);
    EXPECT_EQ(wp->calibration.tagToAnimal()[0][0] != row0, c.azimuth != 0.0f)
        << "frame rows follow the azimuth";
    EXPECT_EQ(t.x[100], x100) << "the track is not rebuilt";
    EXPECT_EQ(t.axes.forward[100][0], fwd100);
  }
}

TEST_F(Reconstruct, SetTagAzimRebuildsWithTheSpeedModel) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  Track& t = *wp->data.track;
  const int n = wp->data.nSamples;
  gui.record.animal = ANIMAL_HUMPBACK;
  wp->speedModel.params()[0] = 0.4f;
  wp->speedModel.params()[1] = 0.0005f;
  wp->speedModel.params()[2] = 0.004f;

  // Not calibrated yet: refused, nothing moves.
  for (int j = 0; j < n; ++j) t.x[j] = 1000.0f + j;
  testing::internal::CaptureStderr();
  wp->setTagAzim();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CALIBRATE TAG FIRST\n");
  EXPECT_EQ(t.x[50], 1050.0f);
  EXPECT_FALSE(t.speedModelActive);

  wp->section.setPoint = 10;
  wp->playback.cursor = 150;
  gui.track.azimuthFromCursor = true;  // both the calibration and the rebuild start at the cursor
  gui.track.georefShiftPending = false;
  testing::internal::CaptureStderr();
  wp->setTagGrav();
  for (int j = 0; j < n; ++j) t.x[j] = 1000.0f + j;  // marks what the rebuild must keep
  wp->setTagAzim();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(t.speedModelActive);
  EXPECT_EQ(t.x[149], 1149.0f) << "samples before the cursor keep their positions";
  EXPECT_EQ(t.x[150], 1150.0f) << "the rebuild continues from the stored position";
  for (int j = 150; j + 1 < n; j += 37) {
    const float step = t.sampleInterval * t.axes.forward[j][0] * t.modelSpeed[j];
    EXPECT_NEAR(t.x[j + 1] - t.x[j], step, 1e-3) << "sample " << j << " moves at the model speed";
  }
  EXPECT_NEAR(t.ribbon.ribbonTop1[n - 1][0],
              t.x[n - 1] + t.ribbon.ribbonHalfWidth * t.axes.lateral[n - 1][0], 1e-3);
}

// "Save Track" ticked on a raw record before its first calibration: its axes
// are all zero, so nothing is written, an earlier saved pair stays byte for
// byte, one line says what to do first, and the program is back in its
// calibration mode (a Rec in the same request does not calibrate). After a
// calibration the same tick saves the pair.
TEST_F(Reconstruct, SaveTrackBeforeTheFirstCalibrationKeepsTheEarlierPair) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  boundedCopy(gui.requests.trackName, kTrackNameSize, "demo");
  const std::string earlierVec = "Vers2 0.200000\nNRecords 1\nan earlier, calibrated track\n";
  const std::string earlierConfig = "smooth 1\nvec_file demo.vec\nanimal BLUE\nfix_file f.txt\nend\n";
  writeFile("demo.vec", earlierVec);
  writeFile("wdemo.txt", earlierConfig);
  // As the panel's tick leaves it, with a Rec waiting in the same request.
  auto tickSaveTrack = [&] {
    gui.requests.interactionMode = MODE_SAVE_TRACK;
    gui.track.dataState = DATA_TRACK;
    gui.requests.pendingAction = ACTION_END_SECTION;
    testing::internal::CaptureStderr();
    wp->Update();
    return testing::internal::GetCapturedStderr();
  };

  wp->section.setPoint = 30;
  wp->playback.cursor = 90;
  const std::string refused = tickSaveTrack();
  EXPECT_EQ(refused,
            "TRACK NOT SAVED : the tag is not calibrated; calibrate it first (Set, then Rec on a "
            "level stretch), then Save Track\nEND SECTION debug\n\n");
  EXPECT_EQ(readFile("demo.vec"), earlierVec);
  EXPECT_EQ(readFile("wdemo.txt"), earlierConfig);
  EXPECT_EQ(gui.requests.interactionMode, MODE_TAG_GRAVITY);
  EXPECT_EQ(gui.track.dataState, DATA_RAW);
  EXPECT_FALSE(wp->calibration.calibrated());

  testing::internal::CaptureStderr();
  wp->setTagGrav();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wp->calibration.calibrated());
  const std::string saved = tickSaveTrack();
  EXPECT_NE(saved.find("Save Track demo\nWRITE TRACK \n"), std::string::npos) << saved;
  const std::string head = "Vers2 0.200000\nNRecords " + std::to_string(wp->data.nSamples) + "\n";
  EXPECT_EQ(readFile("demo.vec").substr(0, head.size()), head);
  EXPECT_EQ(readFile("wdemo.txt").substr(0, 27), "smooth 1\nvec_file demo.vec\n");
}

TEST_F(Reconstruct, SetTagAzimNeedsRawSensorData) {
  plainTrack(50);
  wp->calibration.setCalibrated(true);
  wp->data.track->x[10] = 3.0f;
  testing::internal::CaptureStderr();
  wp->setTagAzim();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "NO RAW SENSOR DATA\n");
  EXPECT_EQ(wp->data.track->x[10], 3.0f);
  EXPECT_FALSE(wp->data.track->speedModelActive);
}

// A frame track loaded after a calibrated raw record keeps nothing of it:
// no raw references and no tag calibration.
TEST_F(Reconstruct, FrameTrackAfterARawRecordHasNoReferencesNorCalibration) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  wp->section.setPoint = 10;
  wp->playback.cursor = 150;
  testing::internal::CaptureStderr();
  wp->setTagGrav();
  ASSERT_TRUE(saveFrameTrack(*wp->data.track, wp->data.nSamples, "back.vec"));
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wp->calibration.calibrated());

  delete wp->data.track;
  wp->data.track = nullptr;
  boundedCopy(wp->data.dataFileName, kDataFileNameSize, "back.vec");
  ConfigResult config;
  config.loaderChoice = LOADER_FRAME;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(wp->tryLoadDataSet(config));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(wp->data.sensors.accelUnit, nullptr);
  EXPECT_FALSE(wp->calibration.calibrated());
  char shown[32];
  wp->tagAzimuthText(shown, sizeof shown);
  EXPECT_STREQ(shown, "not calibrated");
  testing::internal::CaptureStderr();
  wp->setTagAzim();
  wp->applyRecordFrame(RECORD_FRAME_ANIMAL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "NO RAW SENSOR DATA\nFRAME ignored: the data set is not a raw record\n");
}

// ---- the tag azimuth: computed, typed, configured ------------------------------

// Largest heading, pitch and roll errors (degrees) of track 1 against the
// simulated animal, over the samples not near the vertical.
struct AngleErrors {
  double heading = 0, pitch = 0, roll = 0;
};
AngleErrors worstErrors(const TagSimulator& sim, const Track& t, int n) {
  AngleErrors e;
  for (int j = 0; j < n; ++j) {
    const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kSmooth));
    if (std::fabs(tr.pitch) >= 80.0) continue;
    e.heading = std::max(e.heading, std::fabs(wrap180(t.heading[j] - tr.heading)));
    e.pitch = std::max(e.pitch, std::fabs(t.pitch[j] - tr.pitch));
    e.roll = std::max(e.roll, std::fabs(wrap180(t.roll[j] - tr.roll)));
  }
  return e;
}

// Track samples of a stretch of the truth scenario, from its times (s).
int sampleAt(double seconds) {
  return static_cast<int>(seconds * kRawRate / kSmooth);
}

// A record in the animal frame (tag mount 0, 0, 0) calibrated on the level
// first leg swims as the simulated animal with no rotation: the calibration
// sets the tag azimuth to the leg's magnetic heading and says so. On a
// stretch that is pitched or rolled the value is set all the same, and a line
// names the stretch's mean pitch (nose-down positive) and roll
// (starboard-down positive).
TEST_F(Reconstruct, AnimalFrameRecordSetsItsOwnTagAzimuth) {
  const struct {
    const char* name;
    double from, to;           // the calibration stretch, s
    double declination;        // degrees east
    bool level;                // no line about the stretch
    double pitch, roll;        // the stretch's mean attitude, degrees
  } cases[] = {
      {"level leg, declination -12", 20, 100, -12.0, true, 0, 0},
      {"level leg, declination 10", 20, 100, 10.0, true, 0, 0},
      {"rolled leg", 170, 205, 0.0, false, 0, 20},
      {"descending leg", 255, 295, 0.0, false, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagSimulator sim(truthScenario(0.0, 0.0, 0.0, c.declination));
    loadRecord(sim, TagWriter::kForwardRightUp);
    Track& t = *wp->data.track;
    gui.track.defaultSpeed = 1.0f;
    gui.record.declination = static_cast<float>(c.declination);
    testing::internal::CaptureStderr();
    wp->applyRecordFrame(RECORD_FRAME_ANIMAL);
    wp->section.setPoint = sampleAt(c.from);
    wp->playback.cursor = sampleAt(c.to);
    wp->setTagGrav();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(gui.track.dataState, DATA_CALIBRATED);
    EXPECT_FLOAT_EQ(wp->calibration.tagAzimuth(), wp->calibration.recordForwardAzimuth());
    char line[80];
    std::snprintf(line, sizeof line,
                  "TAG AZIMUTH %.1f deg (computed: the record's x axis forward)\n",
                  static_cast<double>(wp->calibration.tagAzimuth()));
    EXPECT_NE(err.find(line), std::string::npos) << err;
    const size_t notLevel = err.find("CALIBRATION STRETCH NOT LEVEL : mean pitch ");
    EXPECT_EQ(notLevel == std::string::npos, c.level) << err;
    if (c.level) {
      EXPECT_NEAR(wp->calibration.tagAzimuth(), 40.0 - c.declination, 0.5)
          << "the leg's magnetic heading";
      const AngleErrors e = worstErrors(sim, t, wp->data.nSamples);
      EXPECT_LT(e.heading, 1.0);
      EXPECT_LT(e.pitch, 1.0);
      EXPECT_LT(e.roll, 1.0);
    } else {
      float pitch = 0, roll = 0;
      ASSERT_EQ(std::sscanf(err.c_str() + notLevel, "CALIBRATION STRETCH NOT LEVEL : mean pitch %f deg, roll %f", &pitch, &roll), 2);
      EXPECT_NEAR(pitch, c.pitch, 1.0);
      EXPECT_NEAR(roll, c.roll, 1.0);
    }
    delete wp->data.track;
    wp->data.track = nullptr;
  }
}

// The same animal with the tag mounted turned on its back by a known angle,
// in the tag's own frame (its x axis 25 degrees off forward, so the record's
// own x gives no azimuth): typing the azimuth gives the very track that the
// rotate steps reach at that angle (and rebuilt the same way), the track of
// the simulated animal, and the one a later "SetAz" makes either way.
TEST_F(Reconstruct, TypedAzimuthIsTheStateTheRotateStepsReach) {
  constexpr double kMount = 25.0;       // degrees, the tag's heading on the animal
  constexpr double kDeclination = -8.0;
  const TagSimulator sim(truthScenario(kMount, 0.0, 0.0, kDeclination));
  // The right azimuth is the animal's magnetic heading over the stretch,
  // whatever the tag's heading on the animal.
  const int azimuth = static_cast<int>(40.0 - kDeclination);  // 48 degrees
  gui.track.defaultSpeed = 1.0f;
  gui.record.declination = static_cast<float>(kDeclination);
  gui.record.animal = ANIMAL_HUMPBACK;
  wp->speedModel.params()[0] = 0.4f;
  wp->speedModel.params()[1] = 0.0005f;
  wp->speedModel.params()[2] = 0.004f;

  // Calibrates on the level leg; then `turn` brings the tag azimuth there.
  auto build = [&](const std::function<void()>& turn, std::string* err) {
    loadRecord(sim, TagWriter::kForwardRightUp);
    wp->section.setPoint = sampleAt(20);
    wp->playback.cursor = sampleAt(100);
    testing::internal::CaptureStderr();
    wp->setTagGrav();
    turn();
    *err = testing::internal::GetCapturedStderr();
    return std::unique_ptr<Track>(wp->data.track);
  };
  std::string rotatedErr, typedErr;
  // The rotate control: one-degree steps, then the stretch marked again.
  std::unique_ptr<Track> rotated = build([&] {
    for (int k = 0; k < azimuth; ++k) wp->rotateTag(1.0f);
    wp->reportTagAzimuth("rotate");
    wp->setTagGrav();
  }, &rotatedErr);
  const float rotatedAzimuth = wp->calibration.tagAzimuth();
  std::unique_ptr<Track> typed = build([&] {
    EXPECT_TRUE(wp->typeTagAzimuth(std::to_string(azimuth - 720).c_str()));
  }, &typedErr);
  EXPECT_EQ(wp->calibration.tagAzimuth(), rotatedAzimuth);
  EXPECT_NEAR(std::fabs(wrap180(wp->calibration.recordForwardAzimuth() - azimuth)), kMount, 0.5);
  EXPECT_NE(rotatedErr.find("TAG AZIMUTH 48.0 deg (rotate)\n"), std::string::npos) << rotatedErr;
  EXPECT_NE(typedErr.find("TAG AZIMUTH 48.0 deg (typed)\n"), std::string::npos) << typedErr;

  const int n = wp->data.nSamples;
  auto sameTrack = [n](const Track& a, const Track& b) {
    for (int j = 0; j < n; ++j) {
      if (a.x[j] != b.x[j] || a.y[j] != b.y[j] || a.heading[j] != b.heading[j] ||
          a.pitch[j] != b.pitch[j] || a.roll[j] != b.roll[j] ||
          a.ribbon.ribbonTop1[j][0] != b.ribbon.ribbonTop1[j][0]) {
        ADD_FAILURE() << "the tracks part at sample " << j;
        return;
      }
    }
  };
  sameTrack(*typed, *rotated);
  const AngleErrors e = worstErrors(sim, *typed, n);
  EXPECT_LT(e.heading, 1.0);
  EXPECT_LT(e.pitch, 1.0);
  EXPECT_LT(e.roll, 1.0);

  // "SetAz" on each: the speed model on the same axes.
  testing::internal::CaptureStderr();
  wp->data.track = rotated.get();
  wp->setTagAzim();
  wp->data.track = typed.get();
  wp->setTagAzim();
  wp->data.track = nullptr;
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(typed->speedModelActive);
  sameTrack(*typed, *rotated);
}

// The typed azimuth: any finite number, reduced to -180 ... 180, rebuilds the
// track at once with the speed it has now; anything else is refused with a
// line, and the azimuth and the track stay.
TEST_F(Reconstruct, TypedAzimuthTakesFiniteNumbersOnly) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  Track& t = *wp->data.track;
  const int n = wp->data.nSamples;

  // Before the calibration there is nothing to turn.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(wp->typeTagAzimuth("30"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TAG AZIMUTH REFUSED : calibrate the tag first (the azimuth is fixed once the track is saved)\n");
  EXPECT_EQ(wp->calibration.tagAzimuth(), 0.0f);

  wp->section.setPoint = 10;
  wp->playback.cursor = 150;
  testing::internal::CaptureStderr();
  wp->setTagGrav();
  testing::internal::GetCapturedStderr();
  const struct {
    const char* text;
    bool taken;
    float azimuth;        // afterwards, degrees
    const char* message;  // the line printed
    const char* shown;    // the readout afterwards
  } cases[] = {
      {"12", true, 12.0f, "TAG AZIMUTH 12.0 deg (typed)\n", "12.0 deg"},
      {" -37.25 ", true, -37.25f, "TAG AZIMUTH -37.2 deg (typed)\n", "-37.2 deg"},
      {"190", true, -170.0f, "TAG AZIMUTH -170.0 deg (typed)\n", "-170.0 deg"},
      {"-540", true, 180.0f, "TAG AZIMUTH 180.0 deg (typed)\n", "180.0 deg"},
      {"1e6", true, -80.0f, "TAG AZIMUTH -80.0 deg (typed)\n", "-80.0 deg"},
      {"12", true, 12.0f, "TAG AZIMUTH 12.0 deg (typed)\n", "12.0 deg"},
      {"", false, 12.0f, "TAG AZIMUTH REFUSED : '' is not a number; the azimuth stays 12.0 deg\n", "12.0 deg"},
      {"north", false, 12.0f, "TAG AZIMUTH REFUSED : 'north' is not a number; the azimuth stays 12.0 deg\n", "12.0 deg"},
      {"45deg", false, 12.0f, "TAG AZIMUTH REFUSED : '45deg' is not a number; the azimuth stays 12.0 deg\n", "12.0 deg"},
      {"4,5", false, 12.0f, "TAG AZIMUTH REFUSED : '4,5' is not a number; the azimuth stays 12.0 deg\n", "12.0 deg"},
      {"nan", false, 12.0f, "TAG AZIMUTH REFUSED : 'nan' is not finite; the azimuth stays 12.0 deg\n", "12.0 deg"},
      {"-inf", false, 12.0f, "TAG AZIMUTH REFUSED : '-inf' is not finite; the azimuth stays 12.0 deg\n", "12.0 deg"},
      {"1e999", false, 12.0f, "TAG AZIMUTH REFUSED : '1e999' is out of range; the azimuth stays 12.0 deg\n", "12.0 deg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.text + "\"");
    const float x100 = t.x[100];
    const float heading100 = t.heading[100];
    testing::internal::CaptureStderr();
    EXPECT_EQ(wp->typeTagAzimuth(c.text), c.taken);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_FLOAT_EQ(wp->calibration.tagAzimuth(), c.azimuth);
    char shown[32];
    wp->tagAzimuthText(shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown);
    if (!c.taken) {
      EXPECT_EQ(t.x[100], x100) << "the track is not rebuilt";
      EXPECT_EQ(t.heading[100], heading100);
    }
  }
  // Taken: the track turned with the constant speed (no speed model yet).
  EXPECT_FALSE(t.speedModelActive);
  for (int j = 1; j + 1 < n; j += 41) {
    EXPECT_NEAR(t.x[j + 1] - t.x[j],
                t.sampleInterval * t.axes.forward[j][0] * gui.track.defaultSpeed, 1e-4);
  }

  // A saved track is not turned any more, neither by typing nor by the arrows.
  gui.track.dataState = DATA_TRACK;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(wp->typeTagAzimuth("50"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("TAG AZIMUTH REFUSED"), std::string::npos);
  EXPECT_FLOAT_EQ(wp->calibration.tagAzimuth(), 12.0f);
}

// tag_azimuth of the configuration is the azimuth of the first calibration
// (over the computed one of an animal-frame record, which the line still
// gives); the arrows turn on from it, and later calibrations keep the turned
// value of a tag-frame record but compute an animal-frame record's anew.
TEST_F(Reconstruct, ConfiguredAzimuthAppliesAtTheFirstCalibration) {
  const struct {
    const char* name;
    bool animalFrame;
    const char* firstLine;
  } cases[] = {
      {"tag frame", false, "TAG AZIMUTH 33.0 deg (configuration)\n"},
      {"animal frame", true, "TAG AZIMUTH 33.0 deg (configuration; the record's x axis gives "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagSimulator sim(truthScenario(0.0, 0.0, 0.0, 0.0));
    loadRecord(sim, TagWriter::kForwardRightUp);
    wp->data.sensors.animalFrameRecord = c.animalFrame;
    wp->calibration.setConfigAzimuth(33.0f);
    wp->section.setPoint = sampleAt(20);
    wp->playback.cursor = sampleAt(100);
    testing::internal::CaptureStderr();
    wp->setTagGrav();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(wp->calibration.tagAzimuth(), 33.0f);
    EXPECT_NE(err.find(c.firstLine), std::string::npos) << err;

    testing::internal::CaptureStderr();
    wp->rotateTag(2.0f);
    wp->reportTagAzimuth("rotate");
    wp->reportTagAzimuth("rotate");  // no change, no line
    wp->setTagGrav();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("TAG AZIMUTH 35.0 deg (rotate)\n"), 0u) << err;
    EXPECT_EQ(err.find("(rotate)", 30), std::string::npos) << "one line per change: " << err;
    if (c.animalFrame) {
      EXPECT_NEAR(wp->calibration.tagAzimuth(), 40.0f, 0.5f)
          << "computed again on the second calibration";
    } else {
      EXPECT_EQ(wp->calibration.tagAzimuth(), 35.0f) << "kept by the second calibration";
    }
    delete wp->data.track;
    wp->data.track = nullptr;
  }
  wp->calibration = TagCalibration();
}

// ---- body axes from angles ------------------------------------------------------

TEST_F(Reconstruct, WFrameFromEulerStoresStarboardAxes) {
  const struct {
    float heading, pitch, roll;
  } cases[] = {{0, 0, 0}, {30, 20, 0}, {-70, 15, 25}, {120, -40, -60}};
  const int n = sizeof cases / sizeof cases[0];
  plainTrack(n + 1);
  Track& t = *wp->data.track;
  for (int i = 0; i < n; ++i) {
    t.heading[i] = cases[i].heading;
    t.pitch[i] = cases[i].pitch;
    t.roll[i] = cases[i].roll;
    t.z[i] = -5.0f;
  }
  t.axes.forward[n][0] = 7.0f;  // the last sample keeps its axes
  testing::internal::CaptureStderr();
  wp->WFrameFromEuler();
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("MAKE TRACK EULER\n", 0), 0u);
  EXPECT_EQ(t.axes.forward[n][0], 7.0f);

  // Zero angles: lateral (1, 0, 0) is the starboard side.
  const float want[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
  const float(*axes[4])[3] = {t.axes.lateral, t.axes.forward, t.axes.dorsal, t.axes.ventral};
  for (int a = 0; a < 4; ++a)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(axes[a][0][k], want[a][k], 1e-6) << "axis " << a;
  // The ribbon is built on these axes: its first top edge lies to starboard.
  EXPECT_NEAR(t.ribbon.ribbonTop1[0][0], t.x[0] + t.ribbon.ribbonHalfWidth, 1e-5);

  // Reading the angles back: heading and pitch return; roll returns with its
  // sign flipped from the stored starboard axis, and as given from the port
  // side unit(dorsal x forward).
  float port[n][3];
  for (int i = 0; i < n; ++i) {
    const float* D = t.axes.dorsal[i];
    const float* F = t.axes.forward[i];
    port[i][0] = D[1] * F[2] - D[2] * F[1];
    port[i][1] = D[2] * F[0] - D[0] * F[2];
    port[i][2] = D[0] * F[1] - D[1] * F[0];
  }
  t.EulerFromFrame(n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(testing::Message()
                 << "angles " << cases[i].heading << " " << cases[i].pitch << " " << cases[i].roll);
    EXPECT_NEAR(t.heading[i], cases[i].heading, 1e-3);
    EXPECT_NEAR(t.pitch[i], cases[i].pitch, 1e-3);
    EXPECT_NEAR(t.roll[i], -cases[i].roll, 1e-3);
    EXPECT_NEAR(std::atan2(port[i][2], t.axes.dorsal[i][2]) * kDegPerRad, cases[i].roll, 1e-3);
  }
}

}  // namespace
