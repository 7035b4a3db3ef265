// Reconstruction of a simulated deployment end to end (sensor file -> raw
// loader -> calibration -> body axes, angles, dead reckoning), the tag-frame
// operations of the central object, and body axes from Euler angles.
//
// World: x east, y north, z up (m). Angles in degrees, heading 0 north;
// pitch positive nose-down; roll positive starboard-down.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GUIstruct.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "constants.h"
#include "whalePath.h"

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
    gui.rawSampleRate = static_cast<float>(kRawRate);
    gui.rawSmooth = kSmooth;
    testing::internal::CaptureStderr();
    wp = new whalePath(&gui);
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    delete wp;
    TempDirTest::TearDown();
  }

  // Writes the simulated record as a binary DTAG file with its calibration
  // and loads it into track 1 as the start-up does.
  void loadRecord(const TagSimulator& sim) {
    TagWriter w(sim);
    ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
    ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
    testing::internal::CaptureStderr();
    wp->track = new Track(&gui, 0);
    int count = 0;
    wp->track->loadRawTagData("rec.bin", 0, count, RAW_BINARY_DTAG);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(count, sim.decimatedCount(kSmooth));
    wp->nSamples = count;
    gui.dataState = DATA_RAW;
  }

  // A track without raw references (as from a frame-track or wtk file).
  void plainTrack(int n) {
    testing::internal::CaptureStderr();
    wp->track = new Track(&gui, 0);
    wp->track->allocTrackMem(n);
    testing::internal::GetCapturedStderr();
    wp->nSamples = n;
  }

  GUIstruct gui;
  whalePath* wp = nullptr;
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
    Track& t = *wp->track;
    const int n = wp->nSamples;
    gui.defaultSpeed = 1.0f;  // the simulated speed, m/s
    gui.declination = static_cast<float>(c.declination);
    gui.georefShiftPending = true;

    // Calibration stretch: 20 ... 100 s of the level first leg.
    wp->setPoint = static_cast<int>(20.0 * kRawRate / kSmooth);
    wp->cursor = static_cast<int>(100.0 * kRawRate / kSmooth);
    testing::internal::CaptureStderr();
    wp->setTagGrav();
    ASSERT_EQ(gui.dataState, DATA_CALIBRATED);
    wp->rotateTag(static_cast<float>(40.0 - c.declination));  // magnetic heading of the leg
    t.defineTrack(0, n);
    testing::internal::GetCapturedStderr();
    ASSERT_FLOAT_EQ(t.tagAzimuth, static_cast<float>(40.0 - c.declination));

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
    delete wp->track;
    wp->track = nullptr;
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
    gui.dataState = DATA_RAW;
    wp->setPoint = c.setPoint;
    wp->cursor = c.cursor;
    testing::internal::CaptureStderr();
    wp->setTagGrav();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gui.dataState, c.state);
    EXPECT_EQ(wp->track->frameCalibrated, c.state == DATA_CALIBRATED);
    EXPECT_EQ(err.find("Track Made") != std::string::npos, c.state == DATA_CALIBRATED) << err;
  }
}

TEST_F(Reconstruct, RotateTagTurnsTheTagOnlyWhenCalibrated) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  wp->setPoint = 10;
  wp->cursor = 150;
  testing::internal::CaptureStderr();
  wp->setTagGrav();
  testing::internal::GetCapturedStderr();
  Track& t = *wp->track;
  const float x100 = t.x[100], fwd100 = t.forward[100][0];
  const struct {
    int state;
    float azimuth;  // expected tagAzimuth after rotateTag(5)
  } cases[] = {{DATA_RAW, 0.0f}, {DATA_TRACK, 0.0f}, {DATA_CALIBRATED, 5.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dataState " << c.state);
    t.tagAzimuth = 0.0f;
    t.anteriorRot();
    const float row0 = t.tagToAnimal[0][0];
    gui.dataState = c.state;
    wp->rotateTag(5.0f);
    EXPECT_EQ(t.tagAzimuth, c.azimuth);
    EXPECT_EQ(t.tagToAnimal[0][0] != row0, c.azimuth != 0.0f) << "frame rows follow the azimuth";
    EXPECT_EQ(t.x[100], x100) << "the track is not rebuilt";
    EXPECT_EQ(t.forward[100][0], fwd100);
  }
}

TEST_F(Reconstruct, SetTagAzimRebuildsWithTheSpeedModel) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  Track& t = *wp->track;
  const int n = wp->nSamples;
  gui.animal = ANIMAL_HUMPBACK;
  wp->speedModelParams[0] = 0.4f;
  wp->speedModelParams[1] = 0.0005f;
  wp->speedModelParams[2] = 0.004f;

  // Not calibrated yet: refused, nothing moves.
  for (int j = 0; j < n; ++j) t.x[j] = 1000.0f + j;
  testing::internal::CaptureStderr();
  wp->setTagAzim();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CALIBRATE TAG FIRST\n");
  EXPECT_EQ(t.x[50], 1050.0f);
  EXPECT_FALSE(t.speedModelActive);

  wp->setPoint = 10;
  wp->cursor = 150;
  gui.azimuthFromCursor = true;  // both the calibration and the rebuild start at the cursor
  gui.georefShiftPending = false;
  testing::internal::CaptureStderr();
  wp->setTagGrav();
  for (int j = 0; j < n; ++j) t.x[j] = 1000.0f + j;  // marks what the rebuild must keep
  wp->setTagAzim();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(t.speedModelActive);
  EXPECT_EQ(t.x[149], 1149.0f) << "samples before the cursor keep their positions";
  EXPECT_EQ(t.x[150], 1150.0f) << "the rebuild continues from the stored position";
  for (int j = 150; j + 1 < n; j += 37) {
    const float step = t.sampleInterval * t.forward[j][0] * t.modelSpeed[j];
    EXPECT_NEAR(t.x[j + 1] - t.x[j], step, 1e-3) << "sample " << j << " moves at the model speed";
  }
  EXPECT_NEAR(t.ribbonTop1[n - 1][0], t.x[n - 1] + t.ribbonHalfWidth * t.lateral[n - 1][0], 1e-3);
}

// "Save Track" ticked on a raw record before its first calibration: its axes
// are all zero, so nothing is written, an earlier saved pair stays byte for
// byte, one line says what to do first, and the program is back in its
// calibration mode (a Rec in the same request does not calibrate). After a
// calibration the same tick saves the pair.
TEST_F(Reconstruct, SaveTrackBeforeTheFirstCalibrationKeepsTheEarlierPair) {
  const TagSimulator sim(TagScenario::shortRecord(kRawRate));
  loadRecord(sim);
  boundedCopy(gui.trackName, kTrackNameSize, "demo");
  const std::string earlierVec = "Vers2 0.200000\nNRecords 1\nan earlier, calibrated track\n";
  const std::string earlierConfig = "smooth 1\nvec_file demo.vec\nanimal BLUE\nfix_file f.txt\nend\n";
  writeFile("demo.vec", earlierVec);
  writeFile("wdemo.txt", earlierConfig);
  // As the panel's tick leaves it, with a Rec waiting in the same request.
  auto tickSaveTrack = [&] {
    gui.interactionMode = MODE_SAVE_TRACK;
    gui.dataState = DATA_TRACK;
    gui.pendingAction = ACTION_END_SECTION;
    testing::internal::CaptureStderr();
    wp->Update();
    return testing::internal::GetCapturedStderr();
  };

  wp->setPoint = 30;
  wp->cursor = 90;
  const std::string refused = tickSaveTrack();
  EXPECT_EQ(refused,
            "TRACK NOT SAVED : the tag is not calibrated; calibrate it first (Set, then Rec on a "
            "level stretch), then Save Track\nEND SECTION debug\n\n");
  EXPECT_EQ(readFile("demo.vec"), earlierVec);
  EXPECT_EQ(readFile("wdemo.txt"), earlierConfig);
  EXPECT_EQ(gui.interactionMode, MODE_TAG_GRAVITY);
  EXPECT_EQ(gui.dataState, DATA_RAW);
  EXPECT_FALSE(wp->track->frameCalibrated);

  testing::internal::CaptureStderr();
  wp->setTagGrav();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wp->track->frameCalibrated);
  const std::string saved = tickSaveTrack();
  EXPECT_NE(saved.find("Save Track demo\nWRITE TRACK \n"), std::string::npos) << saved;
  const std::string head = "Vers2 0.200000\nNRecords " + std::to_string(wp->nSamples) + "\n";
  EXPECT_EQ(readFile("demo.vec").substr(0, head.size()), head);
  EXPECT_EQ(readFile("wdemo.txt").substr(0, 27), "smooth 1\nvec_file demo.vec\n");
}

TEST_F(Reconstruct, SetTagAzimNeedsRawSensorData) {
  plainTrack(50);
  wp->track->frameCalibrated = true;
  wp->track->x[10] = 3.0f;
  testing::internal::CaptureStderr();
  wp->setTagAzim();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "NO RAW SENSOR DATA\n");
  EXPECT_EQ(wp->track->x[10], 3.0f);
  EXPECT_FALSE(wp->track->speedModelActive);
}

// ---- body axes from angles ------------------------------------------------------

TEST_F(Reconstruct, WFrameFromEulerStoresStarboardAxes) {
  const struct {
    float heading, pitch, roll;
  } cases[] = {{0, 0, 0}, {30, 20, 0}, {-70, 15, 25}, {120, -40, -60}};
  const int n = sizeof cases / sizeof cases[0];
  plainTrack(n + 1);
  Track& t = *wp->track;
  for (int i = 0; i < n; ++i) {
    t.heading[i] = cases[i].heading;
    t.pitch[i] = cases[i].pitch;
    t.roll[i] = cases[i].roll;
    t.z[i] = -5.0f;
  }
  t.forward[n][0] = 7.0f;  // the last sample keeps its axes
  testing::internal::CaptureStderr();
  wp->WFrameFromEuler();
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("MAKE TRACK EULER\n", 0), 0u);
  EXPECT_EQ(t.forward[n][0], 7.0f);

  // Zero angles: lateral (1, 0, 0) is the starboard side.
  const float want[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
  const float(*axes[4])[3] = {t.lateral, t.forward, t.dorsal, t.ventral};
  for (int a = 0; a < 4; ++a)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(axes[a][0][k], want[a][k], 1e-6) << "axis " << a;
  // The ribbon is built on these axes: its first top edge lies to starboard.
  EXPECT_NEAR(t.ribbonTop1[0][0], t.x[0] + t.ribbonHalfWidth, 1e-5);

  // Reading the angles back: heading and pitch return; roll returns with its
  // sign flipped from the stored starboard axis, and as given from the port
  // side unit(dorsal x forward).
  float port[n][3];
  for (int i = 0; i < n; ++i) {
    const float* D = t.dorsal[i];
    const float* F = t.forward[i];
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
    EXPECT_NEAR(std::atan2(port[i][2], t.dorsal[i][2]) * kDegPerRad, cases[i].roll, 1e-3);
  }
}

}  // namespace
