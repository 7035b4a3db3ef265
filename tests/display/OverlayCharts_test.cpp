// The overlay's charts: the strip chart's layout, its value, change-per-second
// and step-length lines and where they stop, the scatter of fast depth
// changes, the spectrum bars with their period ticks, and the information
// overlay drawing each chart its plot choice asks for, captured by OpenGL
// feedback in the 160 x 120 overlay space (x from the left, y from the bottom).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "ViewSettings.h"
#include "acouSpeed.h"
#include "sceneRules.h"
#include "simplePlot.h"

namespace {

WorldBox overlayBox() {
  WorldBox b;
  b.x0 = 0;
  b.x1 = 160;
  b.y0 = -20;  // room for the frames of charts low on the overlay
  b.y1 = 120;
  b.z0 = -2;
  b.z1 = 2;
  return b;
}

bool colourIs(const FbVertex& v, float r, float g, float b) {
  return std::fabs(v.rgba[0] - r) < 0.01f && std::fabs(v.rgba[1] - g) < 0.01f &&
         std::fabs(v.rgba[2] - b) < 0.01f;
}

// Line segments of one colour (GL_LINE_STRIP comes back as segments).
std::vector<FbPrim> linesOf(const GlFeedback& fb, float r, float g, float b) {
  std::vector<FbPrim> out;
  for (const FbPrim& p : fb.prims)
    if (p.kind == FbPrim::LINE && !p.v.empty() && colourIs(p.v[0], r, g, b)) out.push_back(p);
  return out;
}

struct Extent {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  void add(const FbVertex& v) {
    x0 = std::fmin(x0, v.x);
    x1 = std::fmax(x1, v.x);
    y0 = std::fmin(y0, v.y);
    y1 = std::fmax(y1, v.y);
  }
};

Extent extentOf(const std::vector<FbPrim>& prims) {
  Extent e;
  for (const FbPrim& p : prims)
    for (const FbVertex& v : p.v) e.add(v);
  return e;
}

class ChartDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!glTestWindow()) GTEST_SKIP() << "no display";
    glTestResetState();
  }
  void TearDown() override { glTestResetState(); }
};

}  // namespace

// ---- layout (no display needed) ----

TEST(SimplePlotLayout, PointCountSpacingAndLabel) {
  struct Case {
    float duration, dt, width;
    int pointCount;
    float unitsPerSecond, spacing;
  };
  const Case cases[] = {
      {30, 0.2f, 60, 150, 2, 0.4f},         // 30 / 0.2 lies just below 150
      {30, 0.5f, 60, 61, 2, 60.0f / 61},    // exact quotient
      {25, 0.0f, 89, 0, 3.56f, 0},          // no sample time: no values
      {25, -1.0f, 89, 0, 3.56f, 0},
  };
  for (const Case& c : cases) {
    simplePlot p(c.duration, c.dt, 12, 5, c.width, "30.0");
    EXPECT_EQ(p.pointCount, c.pointCount) << c.duration << " s at " << c.dt;
    EXPECT_FLOAT_EQ(p.unitsPerSecond, c.unitsPerSecond);
    EXPECT_FLOAT_EQ(p.pointSpacing, c.spacing);
  }
  simplePlot longLabel(30, 0.5f, 12, 5, 60, "abcdefghijklmnop");
  EXPECT_STREQ(longLabel.unitsLabel, "abcdefghijk");
}

// ---- strip chart lines ----

TEST_F(ChartDrawTest, DeltaOfASteadyRiseIsFlatAndSpansTheChart) {
  simplePlot p(30, 0.2f, 12, 5, 60, "30.0");
  std::vector<float> series(400);
  for (int i = 0; i < 400; ++i) series[i] = 0.1f * static_cast<float>(i);

  GlFeedback fb(overlayBox());
  glColor3f(0.0f, 0.2f, 0.2f);
  p.plotDelta(series.data(), 100, "Ascent m/s", 400);
  ASSERT_TRUE(fb.finish());

  const std::vector<FbPrim> line = linesOf(fb, 0, 1, 0);
  EXPECT_EQ(line.size(), 150u);  // 151 values
  const Extent e = extentOf(line);
  EXPECT_NEAR(e.x0, 5.0, 1e-3);
  EXPECT_NEAR(e.x1, 65.0, 1e-3);
  EXPECT_NEAR(e.y0, 14.5, 1e-3);  // 0.5 m/s, 5 units per m/s above 12
  EXPECT_NEAR(e.y1, 14.5, 1e-3);

  // Frame: zero line, grid from baseline - 15 to + 10, time marks 20 and 40
  // units right of the left edge, black borders.
  EXPECT_EQ(linesOf(fb, 0.8f, 0, 0).size(), 1u);
  std::vector<double> marks;
  for (const FbPrim& g : linesOf(fb, 0.8f, 0.85f, 0.8f))
    if (std::fabs(g.v[0].x - g.v[1].x) < 1e-6) marks.push_back(g.v[0].x);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0], 25.0, 1e-3);
  EXPECT_NEAR(marks[1], 45.0, 1e-3);
  const Extent border = extentOf(linesOf(fb, 0, 0, 0));
  EXPECT_NEAR(border.y0, -3.0, 1e-3);
  EXPECT_NEAR(border.y1, 22.0, 1e-3);
  // The title and units are stroked in the colour current at the call.
  EXPECT_GT(linesOf(fb, 0, 0.2f, 0.2f).size(), 10u);
}

TEST_F(ChartDrawTest, LinesStayInsideTheSeries) {
  // 30 s at 0.5 s: 61 + 1 values, spacing 60 / 61.
  const int count = 100;
  std::vector<float> series(count, 1.0f);
  const float spacing = 60.0f / 61.0f;
  struct Case {
    const char* name;
    bool delta;
    int start;
    int segments;  // -1: no line
    float firstX, lastX;
  };
  const Case cases[] = {
      {"value, ten values left", false, count - 10, 9, 5, 5 + 9 * spacing},
      {"value, start before the series", false, -5, 56, 5 + 5 * spacing, 65},
      {"value, start past the end", false, count, -1, 0, 0},
      {"delta from the first sample", true, 0, 60, 5 + spacing, 65},
      {"delta, last sample", true, count - 1, -1, 0, 0},
      {"delta, two values left", true, count - 2, 1, 5, 5 + spacing},
  };
  for (const Case& c : cases) {
    simplePlot p(30, 0.5f, 12, 5, 60, "30.0");
    GlFeedback fb(overlayBox());
    glColor3f(0.0f, 0.2f, 0.2f);  // the texts' colour, as after the information box
    if (c.delta)
      p.plotDelta(series.data(), c.start, "t", count);
    else
      p.plotValue(series.data(), 1.0f, c.start, "t", count);
    ASSERT_TRUE(fb.finish());
    const std::vector<FbPrim> line = linesOf(fb, 0, 1, 0);
    if (c.segments < 0) {
      EXPECT_TRUE(line.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(static_cast<int>(line.size()), c.segments) << c.name;
    const Extent e = extentOf(line);
    EXPECT_NEAR(e.x0, c.firstX, 1e-3) << c.name;
    EXPECT_NEAR(e.x1, c.lastX, 1e-3) << c.name;
  }
}

TEST_F(ChartDrawTest, ZeroSampleTimeDrawsOnlyTheFrame) {
  simplePlot p(25, 0.0f, 12, 0, 89, " ");
  float series[4] = {1, 2, 3, 4};
  float zs[4] = {0, 1, 2, 3};
  GlFeedback fb(overlayBox());
  glColor3f(0.0f, 0.2f, 0.2f);
  p.plotValue(series, 1.0f, 0, "Speed m/s", 4);
  p.plotDelta(series, 0, "Ascent m/s", 4);
  p.plotSpeed(zs, zs, zs, 0, "Speed", 4);
  ASSERT_TRUE(fb.finish());
  for (const FbPrim& prim : fb.prims)
    for (const FbVertex& v : prim.v) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  EXPECT_EQ(linesOf(fb, 0.8f, 0, 0).size(), 3u);  // three frames
}

TEST_F(ChartDrawTest, StepLengthPerSecond) {
  simplePlot p(30, 0.5f, 12, 5, 60, "30.0");
  std::vector<float> xs(80), ys(80), zs(80);
  for (int i = 0; i < 80; ++i) {  // 0.6 m east and 0.8 m north per sample: 1 m
    xs[i] = 0.6f * static_cast<float>(i);
    ys[i] = 0.8f * static_cast<float>(i);
  }
  GlFeedback fb(overlayBox());
  glColor3f(0.0f, 0.2f, 0.2f);
  p.plotSpeed(xs.data(), ys.data(), zs.data(), 0, "Speed", 80);
  ASSERT_TRUE(fb.finish());
  const Extent e = extentOf(linesOf(fb, 0, 1, 0));
  EXPECT_NEAR(e.y0, 22.0, 1e-3);  // 2 m/s
  EXPECT_NEAR(e.y1, 22.0, 1e-3);
}

// ---- scatter of fast depth changes ----

TEST_F(ChartDrawTest, ScatterMarksOnlyFastChangesInsideTheSeries) {
  const int count = 50;
  std::vector<float> z(count, -10.0f);
  float axes[count][3] = {};
  // Changes from the previous sample: 0.5 at 1 and 20, -0.6 at 30, 0.3 at 10
  // (too slow), 0.5 at 49 (the last sample).
  z[0] = -10.5f;
  z[10] = -9.7f;
  for (int i = 20; i < 30; ++i) z[i] = -9.5f;
  for (int i = 30; i < 49; ++i) z[i] = -10.1f;
  z[49] = -9.6f;
  axes[20][2] = 0.5f;

  struct Case {
    int from, to, squares;
  };
  const Case cases[] = {{0, 300, 4}, {-20, 25, 2}, {21, 40, 1}, {45, 345, 1}};
  for (const Case& c : cases) {
    GlFeedback fb(overlayBox());
    simplePlot::Plot2DdescAscent(axes, z.data(), c.from, c.to, count);
    ASSERT_TRUE(fb.finish());
    int squares = 0;
    bool axisCross = false;
    for (const FbPrim& p : fb.prims) {
      if (p.kind == FbPrim::LINE && colourIs(p.v[0], 0.2f, 0.2f, 0)) axisCross = true;
      if (p.kind != FbPrim::POLYGON || !colourIs(p.v[0], 1, 0.6f, 0)) continue;
      Extent e;
      for (const FbVertex& v : p.v) e.add(v);
      EXPECT_NEAR(e.x1 - e.x0, 1.0, 1e-3);
      if (e.y0 > 24.0 && e.x0 > 24.0) {
        EXPECT_NEAR(e.x0, 24.5, 1e-3);  // sample 20
      }
      ++squares;
    }
    // A quad may come back as two triangles.
    EXPECT_TRUE(squares == c.squares || squares == 2 * c.squares)
        << c.from << " ... " << c.to << ": " << squares;
    EXPECT_TRUE(axisCross);
  }
}

// ---- spectrum bars ----

TEST_F(ChartDrawTest, SpectrumBarsAndPeriodTicks) {
  SessionSettings gui;
  Session wp(&gui);
  gui.record.sampleRate = 5.0f;  // after the constructor, which sets its own
  gui.track.flukingGain = 1.0f;
  wp.sound.spectrum[8] = 0.1f;

  GlFeedback fb(overlayBox());
  plotFFT(wp);
  ASSERT_TRUE(fb.finish());

  // The one non-zero bar: bin 8 from (21, 4) to (23, 7) in alpha 0.4.
  Extent bar;
  for (const FbPrim& p : fb.prims)
    if (p.kind == FbPrim::POLYGON && std::fabs(p.v[0].rgba[3] - 0.4f) < 0.01f)
      for (const FbVertex& v : p.v)
        if (v.y > 4.001) bar.add(v);
  EXPECT_NEAR(bar.x0, 21.0, 1e-3);
  EXPECT_NEAR(bar.x1, 23.0, 1e-3);
  EXPECT_NEAR(bar.y1, 7.0, 1e-3);

  // Period ticks 2 ... 10 s in white, 2 s at 18.8 and 10 s at 8.56.
  std::vector<double> ticks;
  for (const FbPrim& p : linesOf(fb, 1, 1, 1)) ticks.push_back(p.v[0].x);
  ASSERT_EQ(ticks.size(), 9u);
  EXPECT_NEAR(ticks.front(), 18.8, 1e-3);
  EXPECT_NEAR(ticks.back(), 8.56, 1e-3);
}

TEST_F(ChartDrawTest, SpectrumWithoutPowerDrawsFiniteShapes) {
  for (float rate : {5.0f, 0.0f}) {
    SessionSettings gui;
    Session wp(&gui);
    gui.record.sampleRate = rate;
    GlFeedback fb(overlayBox());
    plotFFT(wp);
    ASSERT_TRUE(fb.finish());
    EXPECT_FALSE(fb.prims.empty());
    for (const FbPrim& p : fb.prims)
      for (const FbVertex& v : p.v) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
}

// ---- the information overlay's charts ----

namespace {

// A raw-data track of n samples rising 0.1 m per sample at 5 samples per s,
// with its two strip charts.
struct ChartScene {
  SessionSettings gui;
  ViewSettings view;
  Session wp{&gui};
  Scene scene;
  Track* trk = nullptr;
  explicit ChartScene(int n) {
    gui.record.sampleRate = 5.0f;
    gui.record.secPerSample = 0.2f;
    gui.track.dataState = DATA_RAW;
    view.controlsMode = CONTROLS_HIDDEN;
    trk = new Track(&gui.record, &gui.track, 0);
    trk->allocTrackMem(n);
    for (int i = 0; i < n; ++i) {
      trk->z[i] = -50.0f + 0.1f * static_cast<float>(i);
      trk->dynAccel[i] = 20.0f;
    }
    for (float& s : trk->acou->speed) s = 2.0f;
    wp.data.track = trk;
    wp.data.nSamples = n;
    scene.stripPlot = new simplePlot(30, gui.record.secPerSample, 12, 5, 60, "30.0");
    scene.soundStripPlot = new simplePlot(25, 0.25f, 12, 0, 89, " ");
  }
};

}  // namespace

TEST_F(ChartDrawTest, InformationOverlayDrawsTheChosenChart) {
  struct Case {
    const char* name;
    bool* (*flag)(ViewSettings&);
    int cursor;
    int segments;
    float y;  // of the green line, overlay units after the chart's mapping
  };
  const Case cases[] = {
      // 0.5 m/s fills the least half range (0.5 m/s): the top grid line,
      // 35 + 0.9 (12 + 10), above the scatter's cross
      {"ascent", [](ViewSettings& v) { return &v.plotVertVel; }, 100, 150, 54.8f},
      {"ascent near the end", [](ViewSettings& v) { return &v.plotVertVel; }, 995, 4, 54.8f},
      // 20 m/s2 scaled by 0.1: 12 + 10
      {"acceleration", [](ViewSettings& v) { return &v.plotVAccel; }, 100, 150, 22.0f},
      {"acceleration near the end", [](ViewSettings& v) { return &v.plotVAccel; }, 990, 9, 22.0f},
      // 2 m/s from value 0 whatever the cursor: 1.5 (12 + 10 - 3); 25 / 0.25 + 1 = 101
      {"speed", [](ViewSettings& v) { return &v.plotSpeed; }, 995, 101, 28.5f},
  };
  for (const Case& c : cases) {
    ChartScene s(1000);
    *c.flag(s.view) = true;
    s.gui.track.dataState = DATA_TRACK;  // no scatter
    s.wp.playback.cursor = c.cursor;
    GlFeedback fb(overlayBox());
    glColor3f(0.0f, 0.0f, 0.0f);  // the box outline's colour, left by the scene pass
    s.scene.drawScreenInfo(s.wp, s.view);
    ASSERT_TRUE(fb.finish());
    const std::vector<FbPrim> line = linesOf(fb, 0, 1, 0);
    EXPECT_EQ(static_cast<int>(line.size()), c.segments) << c.name;
    const Extent e = extentOf(line);
    EXPECT_NEAR(e.y0, c.y, 1e-3) << c.name;
    EXPECT_NEAR(e.y1, c.y, 1e-3) << c.name;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.name;
  }
}

TEST_F(ChartDrawTest, ScatterOnlyForRawDataAndSpectrumOnlyWhenChosen) {
  // Depth steps of 0.1 m are too slow for the scatter; one of 1 m is shown.
  struct Case {
    int dataState;
    bool sound;
    bool spectrumChoice;
    bool scatter;
  };
  const Case cases[] = {
      {DATA_RAW, true, false, true},
      {DATA_RAW, false, true, true},
      {DATA_CALIBRATED, false, false, true},
      {DATA_TRACK, true, false, false},
  };
  for (const Case& c : cases) {
    ChartScene s(1000);
    s.trk->z[150] += 1.0f;
    s.gui.track.dataState = c.dataState;
    s.view.plotLatFreq = c.spectrumChoice;
    if (!c.sound) {
      delete s.scene.soundStripPlot;
      s.scene.soundStripPlot = nullptr;
    }
    s.wp.playback.cursor = 100;
    GlFeedback fb(overlayBox());
    glColor3f(0.0f, 0.0f, 0.0f);
    s.scene.drawScreenInfo(s.wp, s.view);
    ASSERT_TRUE(fb.finish());
    bool scatter = false, ticks = false;
    for (const FbPrim& p : fb.prims) {
      if (p.kind == FbPrim::POLYGON && colourIs(p.v[0], 1, 0.6f, 0)) scatter = true;
      if (p.kind == FbPrim::LINE && colourIs(p.v[0], 1, 1, 1)) ticks = true;
    }
    EXPECT_EQ(scatter, c.scatter) << c.dataState;
    EXPECT_EQ(ticks, c.spectrumChoice) << c.dataState;
  }
}

// Flow-noise speed values without sound under them have no point in the speed
// chart: the line breaks there instead of dropping to the no-value marker.
TEST_F(ChartDrawTest, SpeedChartLeavesOutValuesWithoutSound) {
  ChartScene s(1000);
  s.view.plotSpeed = true;
  s.gui.track.dataState = DATA_TRACK;
  {
    StreamCapture quiet(2);
    for (int i = 10; i < 20; ++i) s.trk->acou->setNoSound(i);
    s.trk->acou->setNoSound(100);  // the chart's last value
    quiet.finish();
  }
  GlFeedback fb(overlayBox());
  glColor3f(0.0f, 0.0f, 0.0f);
  s.scene.drawScreenInfo(s.wp, s.view);
  ASSERT_TRUE(fb.finish());
  const std::vector<FbPrim> line = linesOf(fb, 0, 1, 0);
  // Values 0 ... 9 and 20 ... 99 of the 101 shown: 9 + 79 segments, all at 2 m/s.
  EXPECT_EQ(line.size(), 88u);
  const Extent e = extentOf(line);
  EXPECT_NEAR(e.y0, 28.5f, 1e-3);
  EXPECT_NEAR(e.y1, 28.5f, 1e-3);
}

// A 2.6 m/s descent fills most of the vertical-speed chart (half range 3
// m/s, labelled "+3" and "-3"), and nothing of the chart comes down onto the
// cross of the fast-depth-change scatter (x 10 ... 30, y 10 ... 30) drawn for
// raw and calibrated data.
TEST_F(ChartDrawTest, VerticalSpeedChartIsScaledToItsDataAndClearOfTheScatter) {
  for (int state : {DATA_RAW, DATA_TRACK}) {
    SCOPED_TRACE(state);
    ChartScene s(1000);
    for (int i = 0; i < 1000; ++i) s.trk->z[i] = -10.0f - 0.52f * static_cast<float>(i);
    s.gui.track.dataState = state;
    s.view.plotVertVel = true;
    s.wp.playback.cursor = 100;

    // The chart alone: every vertex above the cross.
    GlFeedback chart(overlayBox());
    glColor3f(0.0f, 0.0f, 0.0f);
    glPushMatrix();
    glTranslatef(0.0f, 35.0f, 0.0f);
    glScalef(1.0f, 0.9f, 1.0f);
    s.scene.stripPlot->plotRate(s.trk->z, 100, kVertSpeedTitle, 1000, kMinVertSpeedRange);
    glPopMatrix();
    ASSERT_TRUE(chart.finish());
    const Extent all = [&] {
      Extent e;
      for (const FbPrim& p : chart.prims)
        for (const FbVertex& v : p.v) e.add(v);
      return e;
    }();

    GlFeedback fb(overlayBox());
    glColor3f(0.0f, 0.0f, 0.0f);
    s.scene.drawScreenInfo(s.wp, s.view);
    ASSERT_TRUE(fb.finish());
    EXPECT_FLOAT_EQ(s.scene.stripPlot->lastHalfRange, 3.0f);
    const Extent line = extentOf(linesOf(fb, 0, 1, 0));
    // -2.6 m/s at 10 units per 3 m/s below the zero line: 35 + 0.9 (12 - 8.667)
    EXPECT_NEAR(line.y0, 38.0, 1e-2);
    EXPECT_NEAR(line.y1, 38.0, 1e-2);
    // The frame is that of the drawn chart, clear of the cross.
    std::vector<FbPrim> borders;  // black lines left of the information box
    for (const FbPrim& p : linesOf(fb, 0, 0, 0))
      if (p.v[0].x < 100.0) borders.push_back(p);
    EXPECT_NEAR(extentOf(borders).y0, 35.0 - 0.9 * 3.0, 1e-3);
    EXPECT_GT(all.y0, 31.0);
    EXPECT_LT(all.x0, 6.0);
  }
  const ChartScaleLabels labels = chartScaleLabels(3.0f);
  EXPECT_STREQ(labels.top, "+3");
  EXPECT_STREQ(labels.bottom, "-3");
}
