// The scene of one frame on the test window: depth scale geometry, lighting
// set-up, the state a frame leaves, playback through the frame, indices that
// lie outside the track, and the picture of a known track.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Circ.h"
#include "Fixes.h"
#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"
#include "ViewSettings.h"

namespace {

constexpr int kW = 720;  // window size of the program's first frame, pixels
constexpr int kH = 480;

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!glTestWindow(kW, kH)) GTEST_SKIP() << "no display";
    glTestResetState();
    wp = std::make_unique<Session>(&gui);
    wp->data.track = new Track(&gui.record, &gui.track, 0);
  }
  // A straight track of n samples, cursor at its middle, a complete track.
  void useStraightTrack(int n) {
    makeStraightTrack(*wp->data.track, n);
    wp->data.nSamples = n;
    wp->playback.cursor = n / 2;
    gui.track.dataState = DATA_TRACK;
    gui.record.sampleRate = 2.0f;
    gui.record.secPerSample = 0.5f;
  }
  // The display pass of the program: view rotation, then the scene.
  void frame(float elev, float azim) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glRotatef(elev, 1.0f, 0.0f, 0.0f);
    glRotatef(azim, 0.0f, 0.0f, 1.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    scene.draw(*wp, view);
    glPopMatrix();
    glFinish();
  }
  SessionSettings gui;
  ViewSettings view;
  std::unique_ptr<Session> wp;
  Scene scene;
  GLdouble modelView[16] = {};
};

}  // namespace

namespace {

// The capture of the depth scale: 10 m either side of the animal, from 1 m
// below it to top m above it.
WorldBox aboveTheAnimal(double top) {
  WorldBox box;
  box.x0 = box.y0 = -10.0;
  box.x1 = box.y1 = 10.0;
  box.z0 = -1.0;
  box.z1 = top;
  return box;
}

}  // namespace

TEST_F(SceneTest, DepthScaleLineCount) {
  struct Case {
    float z;
    int lines;
  };
  // 35 m: the vertical line, 4 crosses of half-length 3, 35 of half-length 1.
  const Case cases[] = {{-35.0f, 79}, {-10.0f, 1 + 2 * 2 + 2 * 10}, {0.0f, 1}, {3.0f, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.z);
    GlFeedback fb(aboveTheAnimal(250.0));
    drawDepthScale(k.z);
    ASSERT_TRUE(fb.finish());
    EXPECT_EQ(fb.count(FbPrim::LINE), k.lines);
    // Every line lies between the animal and 200 m above it.
    for (const FbVertex& v : fb.vertices(FbPrim::LINE)) {
      EXPECT_GE(v.z, -0.01);
      EXPECT_LE(v.z, 200.01);
    }
  }
}

// A bad depth sample far below any ocean draws the scale only down to 11000 m
// below the surface: the frame sends a bounded number of lines and returns.
TEST_F(SceneTest, DepthScaleOfAnAbsurdDepthIsBounded) {
  GlFeedback fb(aboveTheAnimal(6e8));
  drawDepthScale(-5e8f);
  ASSERT_TRUE(fb.finish());
  EXPECT_EQ(fb.count(FbPrim::LINE), 1 + 2 * 1101 + 2 * 11000);
}

TEST_F(SceneTest, LightingTableAndTheStateAFrameLeaves) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  scene.setLighting(*wp);
  struct Query {
    GLenum light, what;
    float want[4];
  };
  const Query lights[] = {{GL_LIGHT0, GL_POSITION, {-1, 3, 2, 0}},
                          {GL_LIGHT0, GL_AMBIENT, {0.15f, 0.15f, 0.15f, 1}},
                          {GL_LIGHT0, GL_DIFFUSE, {0.65f, 0.65f, 0.65f, 0}},
                          {GL_LIGHT0, GL_SPECULAR, {0.65f, 0.65f, 0.65f, 0}}};
  for (const Query& q : lights) {
    GLfloat got[4] = {};
    glGetLightfv(q.light, q.what, got);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[k], q.want[k]) << q.what << " " << k;
  }
  GLfloat specular[4] = {}, shin = 0;
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shin);
  EXPECT_FLOAT_EQ(specular[0], 0.2f);
  EXPECT_FLOAT_EQ(specular[3], 1.0f);
  EXPECT_FLOAT_EQ(shin, 128.0f);
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_BLEND, GL_LINE_SMOOTH})
    EXPECT_TRUE(glIsEnabled(cap)) << cap;
  GLint hint = 0, shade = 0, src = 0, dst = 0;
  glGetIntegerv(GL_LINE_SMOOTH_HINT, &hint);
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(hint, GL_NICEST);
  EXPECT_EQ(shade, GL_FLAT);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_NE(scene.grid, nullptr);

  // A frame ends unlit with the depth test on, whatever it drew.
  useStraightTrack(3000);
  view.showFluking = true;  // the fin leaves smooth shading; the scene restores flat
  glTestProjection(kW, kH);
  frame(-75.0f, 0.0f);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_FLAT);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_FLOAT_EQ(width, 1.0f);
}

TEST_F(SceneTest, PlaybackAdvancesOncePerFrame) {
  useStraightTrack(5000);
  wp->playback.cursor = 1000;
  wp->playback.playRate = 10.0f;
  glTestProjection(kW, kH);
  frame(-75.0f, 0.0f);
  EXPECT_EQ(wp->playback.cursor, 1000);  // not playing: the cursor stays
  view.playing = true;
  for (int f = 0; f < 3; ++f) frame(-75.0f, 0.0f);
  EXPECT_EQ(wp->playback.cursor, 1030);
  EXPECT_FLOAT_EQ(wp->playback.cursorTime, 1030 / 2.0f);
  wp->playback.cursor = 3995;  // past n - 1000: continues at sample 200
  frame(-75.0f, 0.0f);
  EXPECT_EQ(wp->playback.cursor, 200);
}

TEST_F(SceneTest, IndicesOutsideTheTrackAreSkipped) {
  const int n = 400;
  useStraightTrack(n);
  wp->playback.cursor = n - 25;
  view.showMarkers = true;
  view.plotVertVel = true;  // 30-s highlight reaching past the end
  // Code 99 lies outside the colour table.
  wp->annotations.setMarkers(1, MarkerList{{100, -5, 5000}, {99, 2, 3}});
  wp->georef.setShowFixes(true);
  Fixes* fx = wp->georef.fixes();
  ASSERT_NE(fx, nullptr);
  fx->fixCount = 3;
  fx->fixSample = new int[4]{50, -1, 100000, 0};
  fx->fixEast = new double[4]{0, 0, 0, 0};
  fx->fixNorth = new double[4]{50, 0, 0, 0};
  wp->annotations.setBubbleRanges(SampleRanges{{-10, 390}, {5, 600}});
  wp->section.setPoint = 100000;  // a section start outside the track
  wp->section.deepestIndex = -7;
  gui.requests.interactionMode = MODE_TRACK_SECTION;
  wp->section.sectionShown = true;
  // A second tag whose sample at the cursor lies past its track.
  wp->data.track2 = new Track(&gui.record, &gui.track, 1);
  makeStraightTrack(*wp->data.track2, 100);
  wp->data.nSamples2 = 100;
  wp->data.vecFileCount = 2;
  wp->data.tag2Offset = 1000;  // s: 2000 samples ahead
  view.showAnimal = true;
  wp->annotations.setMarkers(2, MarkerList{{-3, 100}, {1, 1}});

  WorldBox box;
  box.x0 = box.y0 = box.z0 = -1000.0;
  box.x1 = box.y1 = box.z1 = 1000.0;
  GlFeedback fb(box, 1 << 24);
  scene.draw(*wp, view);
  ASSERT_TRUE(fb.finish());
  EXPECT_EQ(fb.count(FbPrim::POINT), 1);  // only the marker inside the track
}

namespace {

// Counts in one frame's feedback capture, scene coordinates (the animal at the
// origin; the straight track runs along y at z 0, raised ranges at z 1).
struct FrameCounts {
  int raisedSegments = 0;   // section or highlight line, 1 m above the track
  int trackLineSegments = 0;  // track line south of the animal's marks
  int bottomVertices = 0;   // box ribbon bottom (0.25 m below the top)
  int ribbonVertices = 0;   // ribbon top edges (narrow ribbon or box)
  int setPointCube = 0;     // corners of the 1.5-m cube at the set-point
  int deepestCube = 0;      // corners of the 1.5-m cube at the deepest sample
  int fixCube = 0;          // corners of the fix cube 6 m above the surface
};

FrameCounts countFrame(const GlFeedback& fb, int setPointY, int deepestY, double fixX) {
  FrameCounts k;
  auto at = [](double a, double b, double tol) { return std::fabs(a - b) <= tol; };
  for (const FbPrim& p : fb.prims) {
    if (p.kind == FbPrim::LINE && p.v.size() == 2) {
      const FbVertex& a = p.v[0];
      const FbVertex& b = p.v[1];
      if (!at(a.x, 0, 1e-2) || !at(b.x, 0, 1e-2)) continue;
      // One sample apart (the depth scale's 1-m cross at height 1 spans 2 m).
      if (at(a.z, 1, 1e-2) && at(b.z, 1, 1e-2) && std::fabs(a.y - b.y) < 1.5) ++k.raisedSegments;
      if (at(a.z, 0, 1e-2) && at(b.z, 0, 1e-2) && a.y < -5 && b.y < -5) ++k.trackLineSegments;
    }
    if (p.kind != FbPrim::POLYGON) continue;
    for (const FbVertex& v : p.v) {
      if (at(std::fabs(v.x), 0.5, 1e-2) && at(v.z, -0.25, 1e-2)) ++k.bottomVertices;
      if (at(std::fabs(v.x), 0.5, 1e-2) && at(v.z, 0, 1e-2) && v.y < -5) ++k.ribbonVertices;
      if (at(std::fabs(v.x), 0.75, 1e-2) && at(std::fabs(v.z), 0.75, 1e-2)) {
        if (at(v.y, setPointY, 0.76)) ++k.setPointCube;
        if (at(v.y, deepestY, 0.76)) ++k.deepestCube;
      }
      if (at(v.x, fixX, 4.26) && at(v.z, 16, 4.26) && std::fabs(v.x) > 20) ++k.fixCube;
    }
  }
  return k;
}

}  // namespace

// What one frame draws by data state, zoom, narrow switch, interaction mode,
// section, strip-chart and fix flags.
TEST_F(SceneTest, WhatEachModeAndFlagDraws) {
  const int n = 400;  // cursor 200: the animal at (0, 200, -10)
  struct Case {
    const char* what;
    int dataState;
    float viewScale;
    bool narrow;
    int mode;
    bool sectionShown;
    int setPoint;
    bool plotSpeed;
    bool fixesLoaded;
    // expected
    int raised, trackLine;
    bool bottom, ribbon, cubes, fixCube;
  };
  const Case cases[] = {
      {"box ribbon", DATA_TRACK, 1.0f, false, MODE_DIVE_CLASSES, true, 100, false, false,
       0, 0, true, true, false, false},
      {"narrow ribbon", DATA_CALIBRATED, 1.0f, true, MODE_DIVE_CLASSES, false, 100, false, false,
       0, 0, false, true, false, false},
      {"zoomed far out: the line through samples 0 ... 194 south of the marks", DATA_TRACK,
       0.05f, false, MODE_DIVE_CLASSES, false, 100, false, false, 0, 194, false, false, false,
       false},
      {"raw data: the line", DATA_RAW, 1.0f, true, MODE_DIVE_CLASSES, false, 100, false, false,
       0, 194, false, false, false, false},
      {"section shown: set-point 100 to cursor 200, and both cubes", DATA_TRACK, 1.0f, true,
       MODE_TRACK_SECTION, true, 100, false, false, 100, 0, false, true, true, false},
      {"section not shown: the cubes alone", DATA_TRACK, 1.0f, true, MODE_KEY_POINTS, false, 100,
       false, false, 0, 0, false, true, true, false},
      {"set-point after the cursor: no line, the cubes", DATA_TRACK, 1.0f, true,
       MODE_SECTION_HISTOGRAMS, true, 300, false, false, 0, 0, false, true, true, false},
      {"strip chart shown: the next 30 s (60 samples at 2 Hz)", DATA_TRACK, 1.0f, true,
       MODE_DIVE_CLASSES, true, 100, true, false, 60, 0, false, true, false, false},
      {"fixes loaded: their cubes", DATA_TRACK, 1.0f, true, MODE_DIVE_CLASSES, false, 100, false,
       true, 0, 0, false, true, false, true},
  };
  useStraightTrack(n);
  Fixes* fx = wp->georef.fixes();
  ASSERT_NE(fx, nullptr);
  fx->fixCount = 1;
  fx->fixSample = new int[2]{150, 0};
  fx->fixEast = new double[2]{30.0, 0.0};    // m east of the origin
  fx->fixNorth = new double[2]{200.0, 0.0};  // level with the animal
  wp->georef.setShowFixes(true);
  wp->section.deepestIndex = 50;
  WorldBox box;
  box.x0 = -50.0;
  box.x1 = 50.0;
  box.y0 = -250.0;
  box.y1 = 250.0;
  box.z0 = -30.0;
  box.z1 = 30.0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gui.track.dataState = k.dataState;
    view.viewScale = k.viewScale;
    view.narrowTrack = k.narrow;
    gui.requests.interactionMode = k.mode;
    view.plotSpeed = k.plotSpeed;
    gui.contents.fixesLoaded = k.fixesLoaded;
    wp->section.sectionShown = k.sectionShown;
    wp->section.setPoint = k.setPoint;
    wp->playback.cursor = 200;
    glTestResetState();
    GlFeedback fb(box, 1 << 20);
    scene.draw(*wp, view);
    ASSERT_TRUE(fb.finish());
    const FrameCounts got = countFrame(fb, k.setPoint - 200, wp->section.deepestIndex - 200, 30.0);
    EXPECT_EQ(got.raisedSegments, k.raised);
    EXPECT_EQ(got.trackLineSegments, k.trackLine);
    EXPECT_EQ(got.bottomVertices > 0, k.bottom);
    EXPECT_EQ(got.ribbonVertices > 0, k.ribbon);
    EXPECT_EQ(got.setPointCube > 0, k.cubes);
    EXPECT_EQ(got.deepestCube > 0, k.cubes);
    EXPECT_EQ(got.fixCube > 0, k.fixCube);
  }
}

TEST_F(SceneTest, PictureOfAStraightTrack) {
  // A ribbon 6 m wide along y at 10 m depth, seen from the program's start-up
  // view turned by 90 degrees so that it runs across the window.
  const int n = 2000;
  struct Case {
    int dataState;
    const char* what;
  };
  const Case cases[] = {{DATA_TRACK, "box ribbon"}, {DATA_RAW, "raw data: black line"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    useStraightTrack(n);
    for (int i = 0; i < n; ++i) {
      wp->data.track->ribbon.ribbonTop1[i][0] = 3.0f;
      wp->data.track->ribbon.ribbonTop2[i][0] = -3.0f;
      wp->data.track->ribbon.ribbonBottom1[i][0] = 3.0f;
      wp->data.track->ribbon.ribbonBottom2[i][0] = -3.0f;
    }
    gui.track.dataState = k.dataState;
    glTestResetState();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene.setLighting(*wp);
    glTestProjection(kW, kH);
    frame(-75.0f, 90.0f);

    std::vector<unsigned char> rgb(kW * kH * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    GLdouble proj[16];
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, vp);
    // Pixel at the projection of a point relative to the animal.
    auto pixelAt = [&](double x, double y, double z, float out[3]) {
      GLdouble wx, wy, wz;
      gluProject(x, y, z, modelView, proj, vp, &wx, &wy, &wz);
      const int px = static_cast<int>(wx), py = static_cast<int>(wy);
      ASSERT_TRUE(px >= 0 && px < kW && py >= 0 && py < kH) << x << " " << y;
      for (int c = 0; c < 3; ++c) out[c] = rgb[(py * kW + px) * 3 + c] / 255.0f;
    };

    // Along the track, away from the animal's marks (the north arrow runs
    // 25 m north along the track, the depth scale stands at the animal).
    int greyPixels = 0, bluePixels = 0, darkPixels = 0, checked = 0;
    for (int j = -60; j <= 60; ++j) {
      if (j > -12 && j < 30) continue;
      float p[3];
      pixelAt(0.0, j + 0.5, 0.0, p);  // the middle of a sample's stripe
      ++checked;
      EXPECT_FALSE(p[0] > 0.9f && p[1] > 0.9f && p[2] > 0.9f) << "background at track y " << j;
      if (p[2] > p[0] + 0.2f) ++bluePixels;
      if (std::fabs(p[0] - p[1]) < 0.05f && std::fabs(p[1] - p[2]) < 0.05f) ++greyPixels;
      if (p[0] < 0.3f && p[1] < 0.3f && p[2] < 0.3f) ++darkPixels;
    }
    if (k.dataState == DATA_TRACK) {
      // Stripes of the sample colour and of grey alternate.
      EXPECT_GT(bluePixels, 20);
      EXPECT_GT(greyPixels, 20);
    } else {
      EXPECT_EQ(darkPixels, checked);
    }
    // Beside the track: background.
    for (double off : {-25.0, 25.0}) {
      for (int j : {-50, -30, 40, 55}) {
        float p[3];
        pixelAt(off, j, 0.0, p);
        EXPECT_TRUE(p[0] == 1.0f && p[1] == 1.0f && p[2] == 1.0f)
            << "at " << off << " " << j << ": " << p[0] << " " << p[1] << " " << p[2];
      }
    }
  }
}

// The circle helper: n points on the circle of the given diameter, a fan that
// closes on the first point, and the fan's scale left on the matrix.
TEST_F(SceneTest, CircleOutlineAndFan) {
  Circ circle(4.0f, 8);  // radius 2
  WorldBox box;
  box.x0 = box.y0 = box.z0 = -10.0;
  box.x1 = box.y1 = box.z1 = 10.0;
  GlFeedback fb(box);
  circle.Outline();
  circle.Filled(2.0f);  // radius 4
  circle.Filled();      // still under the first fan's scale: radius 4, not 2
  ASSERT_TRUE(fb.finish());
  EXPECT_EQ(fb.count(FbPrim::LINE), 8);  // the loop closes
  for (const FbVertex& v : fb.vertices(FbPrim::LINE))
    EXPECT_NEAR(std::hypot(v.x, v.y), 2.0, 1e-3);
  EXPECT_EQ(fb.count(FbPrim::POLYGON), 16);  // 8 triangles per fan
  double rMax[2] = {0, 0};
  int k = 0;
  for (const FbPrim& p : fb.prims) {
    if (p.kind != FbPrim::POLYGON) continue;
    for (const FbVertex& v : p.v) rMax[k / 8] = std::max(rMax[k / 8], std::hypot(v.x, v.y));
    ++k;
  }
  EXPECT_NEAR(rMax[0], 4.0, 1e-3);
  EXPECT_NEAR(rMax[1], 4.0, 1e-3);
}

// A whole deep dive seen from the side at the zoom that fits it in the first
// window (about 0.36 px per metre): the box ribbon (4 m wide, 1 m deep, as the
// program makes it) and the narrow ribbon are thinner than a pixel there, yet
// the dive is drawn as one unbroken line from the surface to 1000 m and back.
TEST_F(SceneTest, AWholeDeepDiveFarOffIsOneConnectedLine) {
  const int n = 2060;
  const float zoom = 0.13f;
  useStraightTrack(n);
  Track& t = *wp->data.track;
  for (int i = 0; i < n; ++i) {  // 0.3 m north and 1 m down (then up) per sample
    const float depth = 2.0f + static_cast<float>(i < 1000 ? i : (i < 2000 ? 2000 - i : 0));
    const float y = 0.3f * static_cast<float>(i);
    t.y[i] = y;
    t.z[i] = -depth;
    t.ribbon.ribbonTop1[i][0] = 2.0f;
    t.ribbon.ribbonTop2[i][0] = -2.0f;
    t.ribbon.ribbonBottom1[i][0] = 2.0f;
    t.ribbon.ribbonBottom2[i][0] = -2.0f;
    float(*corners[4])[3] = {t.ribbon.ribbonTop1, t.ribbon.ribbonTop2, t.ribbon.ribbonBottom1,
                             t.ribbon.ribbonBottom2};
    for (int k = 0; k < 4; ++k) {
      corners[k][i][1] = y;
      corners[k][i][2] = -depth - (k >= 2 ? 1.0f : 0.0f);
    }
    t.ribbon.flukePoint[i][1] = y;
    t.ribbon.flukePoint[i][2] = -depth + 2.0f;
  }
  wp->playback.cursor = 500;
  view.viewScale = zoom;  // the box ribbon's zoom range (the far line starts below 0.1)
  for (bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow ribbon" : "box ribbon");
    view.narrowTrack = narrow;
    glTestResetState();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene.setLighting(*wp);
    glTestProjection(kW, kH);
    glMatrixMode(GL_PROJECTION);
    glScalef(zoom, zoom, zoom);
    glMatrixMode(GL_MODELVIEW);
    frame(-90.0f, 90.0f);  // from the side: the ribbon's top is edge-on

    std::vector<unsigned char> rgb(kW * kH * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    auto drawn = [&](int x, int y) {
      if (x < 0 || x >= kW || y < 0 || y >= kH) return false;
      const unsigned char* p = &rgb[(y * kW + x) * 3];
      return p[0] < 250 || p[1] < 250 || p[2] < 250;
    };
    // Connected parts of the drawn pixels (8-neighbours).
    std::vector<int> part(kW * kH, -1);
    int parts = 0;
    for (int start = 0; start < kW * kH; ++start) {
      if (part[start] >= 0 || !drawn(start % kW, start / kW)) continue;
      std::vector<int> stack{start};
      part[start] = parts;
      while (!stack.empty()) {
        const int q = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = q % kW + dx, y = q / kW + dy;
            if (!drawn(x, y) || part[y * kW + x] >= 0) continue;
            part[y * kW + x] = parts;
            stack.push_back(y * kW + x);
          }
      }
      ++parts;
    }
    GLdouble proj[16];
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, vp);
    // The part under sample i (a drawn pixel within 1 px of its place), -1 for none.
    auto partAt = [&](int i) {
      GLdouble wx, wy, wz;
      gluProject(t.x[i], t.y[i] - t.y[500], t.z[i] - t.z[500], modelView, proj, vp, &wx, &wy,
                 &wz);
      const int px = static_cast<int>(wx), py = static_cast<int>(wy);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (drawn(px + dx, py + dy)) return part[(py + dy) * kW + px + dx];
      return -1;
    };
    const int surface = partAt(20);
    ASSERT_GE(surface, 0) << "nothing drawn at the start of the dive";
    int onTrack = 0, checked = 0;
    for (int i = 20; i <= n - 21; i += 10) {
      ++checked;
      if (partAt(i) == surface) ++onTrack;
    }
    EXPECT_EQ(onTrack, checked) << "samples on the line joined to the start";
    // Not faint: the line's pixels at the samples are at least mid grey.
    int dark = 0;
    for (int i = 20; i <= n - 21; i += 10) {
      GLdouble wx, wy, wz;
      gluProject(t.x[i], t.y[i] - t.y[500], t.z[i] - t.z[500], modelView, proj, vp, &wx, &wy,
                 &wz);
      int least = 255;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = static_cast<int>(wx) + dx, y = static_cast<int>(wy) + dy;
          if (x < 0 || x >= kW || y < 0 || y >= kH) continue;
          least = std::min<int>(least, rgb[(y * kW + x) * 3 + 1]);
        }
      if (least < 160) ++dark;
    }
    EXPECT_GE(dark, checked * 9 / 10) << "samples where the line is at least mid grey";
  }
}
