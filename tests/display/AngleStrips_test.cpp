// The angle strips of the overlay in a 1280 x 1024 window: every line and
// label stays inside the window and below the time slider, each strip is one
// envelope line per pixel column across the record, and the strips a raw
// record shows before and after its calibration, and without a magnetometer.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"
#include "ViewSettings.h"
#include "sceneRules.h"

namespace {

constexpr int kW = 1280, kH = 1024;  // pixels

// A raw record of n samples at 5 Hz in the tag's frame: level, turning
// slowly, with a bank and a spike of |A| in the middle.
struct StripScene {
  SessionSettings gui;
  ViewSettings view;
  Session wp{&gui};
  Scene scene;
  explicit StripScene(int n) {
    gui.record.sampleRate = 5.0f;
    gui.record.secPerSample = 0.2f;
    gui.track.dataState = DATA_RAW;
    view.controlsMode = CONTROLS_HIDDEN;
    view.showAngleStrips = true;
    view.showMagnitudeStrips = true;
    Track* t = new Track(&gui.record, &gui.track, 0);
    t->allocTrackMem(n);
    SensorRecord& s = wp.data.sensors;
    s.allocate(n);
    s.accelNorm.assign(static_cast<size_t>(n), 1.0f);
    s.magNorm.assign(static_cast<size_t>(n), 50.0f);
    s.accelNorm[static_cast<size_t>(n / 2)] = 3.0f;
    for (int i = 0; i < n; ++i) {
      t->z[i] = -(i % 500 < 250 ? 1.0f : 40.0f);
      const double h = i * 0.001, bank = i % 3000 < 1500 ? 0.0 : 0.3;
      s.accelUnit[i][0] = 0.0f;
      s.accelUnit[i][1] = static_cast<float>(-std::sin(bank));
      s.accelUnit[i][2] = static_cast<float>(std::cos(bank));
      s.magUnit[i][0] = static_cast<float>(0.5 * std::cos(h));
      s.magUnit[i][1] = static_cast<float>(0.5 * std::sin(h));
      s.magUnit[i][2] = -0.866f;
    }
    wp.data.track = t;
    wp.data.nSamples = n;
    wp.playback.cursor = n / 3;
  }
};

class AngleStripsDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!glTestWindow(kW, kH)) GTEST_SKIP() << "no display";
    glTestResetState();
  }
  void TearDown() override {
    glTestResetState();
    glTestWindow();
  }
};

std::vector<std::string> labels(Session& wp, bool magnitudes) {
  std::vector<std::string> out;
  for (const AngleStrip& s : wp.angleStrips(magnitudes)) out.push_back(s.label);
  return out;
}

}  // namespace

// The overlay as the window sets it (x 0 ... 160, y 0 ... 120 over the
// whole window), with a viewport that reaches 40 units past every edge so
// that nothing drawn outside the window is clipped away unseen.
TEST_F(AngleStripsDraw, StayInsideA1280By1024WindowOneLinePerColumn) {
  StripScene s(20000);
  glViewport(-320, -256, 1920, 1536);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-40.0, 200.0, -30.0, 150.0, -2.0, 2.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  GlFeedback fb(1 << 22);
  s.scene.drawScreenInfo(s.wp, s.view);
  ASSERT_TRUE(fb.finish());
  const StripArea area;
  int envelope = 0, cursor = 0;
  for (const FbPrim& p : fb.prims) {
    for (const FbVertex& v : p.v) {
      ASSERT_GE(v.x, -0.5);
      ASSERT_LE(v.x, kW + 0.5);
      ASSERT_GE(v.y, -0.5);
      // Below the time slider (the top tenth of the window).
      ASSERT_LE(v.y, kH * 0.9 + 0.5);
    }
    if (p.kind != FbPrim::LINE || p.v.empty()) continue;
    const float* c = p.v[0].rgba;
    if (std::fabs(c[0] - 0.05f) < 0.01f && std::fabs(c[1] - 0.15f) < 0.01f) ++envelope;
    if (std::fabs(c[0] - 0.9f) < 0.01f && std::fabs(c[1] - 0.1f) < 0.01f) ++cursor;
  }
  const std::vector<AngleStrip> strips = s.wp.angleStrips(true);
  ASSERT_EQ(strips.size(), 6u);
  const int columns = static_cast<int>((area.right - area.left) * kW / 160.0f);
  EXPECT_EQ(envelope, 6 * columns) << "one envelope line per pixel column and strip";
  EXPECT_EQ(cursor, 1);
}

// Before a calibration a tag-frame record shows the tag's angles, named so;
// an animal-frame record its own; without a magnetometer there is no
// heading and no |M|.
TEST_F(AngleStripsDraw, StripsOfARawRecord) {
  StripScene s(2000);
  EXPECT_EQ(labels(s.wp, false),
            (std::vector<std::string>{"depth m", "tag pitch deg", "tag roll deg",
                                      "tag heading deg (magnetic)"}));
  s.wp.data.sensors.animalFrameRecord = true;
  s.wp.overview.madeFor = -1;  // as after a new load
  EXPECT_EQ(labels(s.wp, true),
            (std::vector<std::string>{"depth m", "pitch deg", "roll deg",
                                      "heading deg (magnetic)", "|A| g", "|M|"}));
  // The record's own roll: the bank of 0.3 rad, starboard down.
  EXPECT_NEAR(s.wp.overview.roll[1600], 0.3 * 180.0 / M_PI, 0.01);
  // Zero magnetometer vectors (none in the file) give no heading either.
  for (int i = 0; i < 2000; ++i)
    for (int c = 0; c < 3; ++c) s.wp.data.sensors.magUnit[i][c] = 0.0f;
  s.wp.overview.madeFor = -1;
  EXPECT_EQ(labels(s.wp, true),
            (std::vector<std::string>{"depth m", "pitch deg", "roll deg", "|A| g"}));
  delete[] s.wp.data.sensors.magUnit;
  s.wp.data.sensors.magUnit = nullptr;
  s.wp.overview.madeFor = -1;
  EXPECT_EQ(labels(s.wp, true),
            (std::vector<std::string>{"depth m", "pitch deg", "roll deg", "|A| g"}));
}
