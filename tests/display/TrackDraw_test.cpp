// What the track's drawing operations send to OpenGL (feedback mode on the
// test window): the samples each strip covers, colours, the state left behind
// and the tag axes.
#include "TrackDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "SceneFixture.h"
#include "SensorRecord.h"
#include "SessionSettings.h"
#include "TagCalibration.h"
#include "Track.h"
#include "ViewSettings.h"

namespace {

// World box around a straight track of n 1-m samples.
WorldBox boxFor(int n) {
  WorldBox b;
  b.x0 = -4.0;
  b.x1 = 4.0;
  b.y0 = -4.0;
  b.y1 = n + 4.0;
  b.z0 = -20.0;
  b.z1 = 5.0;
  return b;
}

bool near(double a, double b, double tol = 1e-3) { return std::fabs(a - b) <= tol; }

// Sample indices (rounded y) of vertices lying at height z and east offset x.
std::set<int> samplesAt(const std::vector<FbVertex>& vs, double x, double z) {
  std::set<int> out;
  for (const FbVertex& v : vs)
    if (near(v.x, x, 1e-2) && near(v.z, z, 1e-2)) out.insert(static_cast<int>(std::lround(v.y)));
  return out;
}

class TrackDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!glTestWindow()) GTEST_SKIP() << "no display";
    glTestResetState();
    track = new Track(&gui.record, &gui.track, 0);
  }
  void TearDown() override { delete track; }
  SessionSettings gui;
  ViewSettings view;
  Track* track = nullptr;
};

}  // namespace

TEST_F(TrackDrawTest, LineAndNarrowRibbonEndAtSampleNMinus21) {
  makeStraightTrack(*track, 100);
  for (int n : {100, 5000}) {  // a caller's count beyond the arrays draws the same
    SCOPED_TRACE(n);
    GlFeedback line(boxFor(100));
    drawTrackLine(*track, n);
    ASSERT_TRUE(line.finish());
    EXPECT_EQ(line.count(FbPrim::LINE), 79);  // through samples 0 ... 79
    double maxY = -1;
    for (const FbVertex& v : line.vertices(FbPrim::LINE)) maxY = std::max(maxY, v.y);
    EXPECT_NEAR(maxY, 79.0, 1e-3);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 1.5f);

    GlFeedback band(boxFor(100));
    drawNarrowTrack(*track, n);
    ASSERT_TRUE(band.finish());
    const std::vector<FbVertex> vs = band.vertices(FbPrim::POLYGON);
    const std::set<int> east = samplesAt(vs, 0.5, -10.0);  // P + 0.5 lateral
    const std::set<int> west = samplesAt(vs, -0.5, -10.0);
    ASSERT_FALSE(east.empty());
    EXPECT_EQ(*east.begin(), 0);
    EXPECT_EQ(*east.rbegin(), 79);
    EXPECT_EQ(east.size(), 80u);
    EXPECT_EQ(west, east);
  }
  // Twenty samples or fewer: nothing, and the line width still ends at 1.5.
  GlFeedback none(boxFor(100));
  drawTrackLine(*track, 20);
  drawNarrowTrack(*track, 20);
  ASSERT_TRUE(none.finish());
  EXPECT_TRUE(none.prims.empty());
}

TEST_F(TrackDrawTest, ShowRangeIsInclusiveRaisedAndHeldInTheTrack) {
  makeStraightTrack(*track, 100);
  struct Case {
    int first, last;
    int segments, lowSample, highSample;
  };
  const Case cases[] = {
      {10, 20, 10, 10, 20},    // both ends included
      {5, 3, 0, -1, -1},       // first after last: nothing
      {-50, 30, 30, 0, 30},    // before the start: from sample 0
      {90, 130, 9, 90, 99},    // past the end (the 30-s highlight): to the last sample
      {150, 200, 0, -1, -1},   // wholly past the end
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.first << ".." << k.last);
    glLineWidth(1.0f);
    GlFeedback fb(boxFor(100));
    showRange(*track, k.first, k.last);
    ASSERT_TRUE(fb.finish());
    EXPECT_EQ(fb.count(FbPrim::LINE), k.segments);
    if (k.segments > 0) {
      const std::set<int> s = samplesAt(fb.vertices(FbPrim::LINE), 0.0, -9.0);  // 1 m above
      EXPECT_EQ(*s.begin(), k.lowSample);
      EXPECT_EQ(*s.rbegin(), k.highSample);
    }
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 3.0f);
  }
}

TEST_F(TrackDrawTest, BoxRibbonCoversItsRangesWithAlternatingColours) {
  const int n = 10000;
  makeStraightTrack(*track, n);
  GlFeedback fb(boxFor(n), 1 << 24);
  drawTrackBox(*track, n, 5000, CONTROLS_SHOWN, TRACK_FULL, view.showFluking);
  ASSERT_TRUE(fb.finish());
  const std::vector<FbVertex> vs = fb.vertices(FbPrim::POLYGON);

  // Top: edge points of samples 1 ... n - 21 joined to centres 2 ... n - 20.
  const std::set<int> edge = samplesAt(vs, 0.5, -10.0);
  const std::set<int> centre = samplesAt(vs, 0.0, -10.0);
  ASSERT_FALSE(edge.empty());
  EXPECT_EQ(*edge.begin(), 1);
  EXPECT_EQ(*edge.rbegin(), n - 21);
  EXPECT_EQ(*centre.begin(), 2);
  EXPECT_EQ(*centre.rbegin(), n - 20);
  // Bottom and sides: 3600 samples either side of the cursor.
  const std::set<int> bottom = samplesAt(vs, 0.5, -10.25);
  ASSERT_FALSE(bottom.empty());
  EXPECT_EQ(*bottom.begin(), 1400);
  EXPECT_EQ(*bottom.rbegin(), 8599);

  // Colours (lighting off, smooth shading: vertex colours as sent). The centre
  // vertex P[i + 1] belongs only to the top and carries sample i's colour:
  // grey 0.7 for even i, the sample colour for odd i.
  const float grey[3] = {0.7f, 0.7f, 0.7f};
  int checked = 0;
  for (const FbVertex& v : vs) {
    if (!near(v.x, 0.0, 1e-2) || !near(v.z, -10.0, 1e-2)) continue;
    const int i = static_cast<int>(std::lround(v.y)) - 1;
    const float* want = (i & 1) ? kFixtureColour : grey;
    ASSERT_NEAR(v.rgba[0], want[0], 0.01) << "sample " << i;
    ASSERT_NEAR(v.rgba[1], want[1], 0.01) << "sample " << i;
    ASSERT_NEAR(v.rgba[2], want[2], 0.01) << "sample " << i;
    ++checked;
  }
  EXPECT_GT(checked, 2 * (n - 22));
}

TEST_F(TrackDrawTest, ShortTrackAndCallerCountBeyondTheArrays) {
  makeStraightTrack(*track, 1000);
  GlFeedback fb(boxFor(1000));
  drawTrackBox(*track, 500000, 50, CONTROLS_HIDDEN, TRACK_SHORT,
               view.showFluking);  // short track at sample 50
  ASSERT_TRUE(fb.finish());
  const std::vector<FbVertex> vs = fb.vertices(FbPrim::POLYGON);
  const std::set<int> edge = samplesAt(vs, 0.5, -10.0);
  const std::set<int> bottom = samplesAt(vs, -0.5, -10.25);
  ASSERT_FALSE(edge.empty());
  EXPECT_EQ(*edge.begin(), 1);
  EXPECT_EQ(*edge.rbegin(), 209);
  EXPECT_EQ(edge, bottom);
}

TEST_F(TrackDrawTest, FlukingFinCoversTheTopAndLeavesLightingOffSmooth) {
  const int n = 300;
  makeStraightTrack(*track, n);
  view.showFluking = true;
  glEnable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  GlFeedback fb(boxFor(n));
  drawTrackBox(*track, n, 150, CONTROLS_SHOWN, TRACK_FULL, view.showFluking);
  ASSERT_TRUE(fb.finish());
  const std::set<int> fin = samplesAt(fb.vertices(FbPrim::POLYGON), 0.0, -10.0 + kFixtureFinHeight);
  ASSERT_FALSE(fin.empty());
  EXPECT_EQ(*fin.begin(), 1);
  EXPECT_EQ(*fin.rbegin(), n - 21);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
}

TEST_F(TrackDrawTest, ShadowAndDepthBandsSampling) {
  const int n = 100;
  makeStraightTrack(*track, n);
  WorldBox box = boxFor(n);
  box.z0 = -30.0;
  GlFeedback fb(box);
  // The shadow flattened at 20 m below the origin: 0.1 m above it and 0.001 m
  // higher per metre of depth (the track is at 10 m).
  drawShadow(*track, 0.0f, 0.0f, -20.0f, n);
  ASSERT_TRUE(fb.finish());
  const std::set<int> shadow = samplesAt(fb.vertices(FbPrim::POLYGON), 0.5, -20.0 + 0.1 + 0.01);
  ASSERT_FALSE(shadow.empty());
  EXPECT_EQ(*shadow.begin(), 0);
  EXPECT_EQ(*shadow.rbegin(), 78);  // every third sample below n - 20
  EXPECT_EQ(shadow.size(), 27u);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  GlFeedback bands(box);
  drawDepthBands(*track);
  ASSERT_TRUE(bands.finish());
  const std::vector<FbVertex> vs = bands.vertices(FbPrim::POLYGON);
  const std::set<int> orange = samplesAt(vs, 0.0, -8.0);
  const std::set<int> cyan = samplesAt(vs, 0.0, -24.0);
  EXPECT_EQ(orange.size(), 20u);  // every fifth sample of the whole track
  EXPECT_EQ(*orange.rbegin(), 95);
  EXPECT_EQ(cyan, orange);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

namespace {

// Vertices of polygons within radius r of a world point.
int verticesNear(const GlFeedback& fb, double x, double y, double z, double r) {
  int count = 0;
  for (const FbVertex& v : fb.vertices(FbPrim::POLYGON)) {
    const double d = std::sqrt((v.x - x) * (v.x - x) + (v.y - y) * (v.y - y) + (v.z - z) * (v.z - z));
    count += d <= r + 1e-3 ? 1 : 0;
  }
  return count;
}

void set3(float* v, float a, float b, float c) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
}

}  // namespace

TEST_F(TrackDrawTest, TagAxesAreDrawnInTheTurnedFrame) {
  makeStraightTrack(*track, 10);
  SensorRecord sensors;
  sensors.accelUnit = new float[10][3]();
  sensors.magUnit = new float[10][3]();
  sensors.eastRef = new float[10][3]();
  sensors.northRef = new float[10][3]();
  TagCalibration calibration;
  calibration.startRecord();  // identity rows: the animal's axes are the tag's
  set3(sensors.magUnit[4], 0.0f, 1.0f, 0.0f);

  WorldBox box;
  box.x0 = box.y0 = box.z0 = -30.0;
  box.x1 = box.y1 = box.z1 = 30.0;
  struct Case {
    const char* what;
    float east[3], north[3];
    double forward[3];  // where the forward sphere must lie
  };
  const Case cases[] = {
      {"identity references", {1, 0, 0}, {0, 1, 0}, {15, 0, 0}},
      {"tag x pointing north", {0, -1, 0}, {1, 0, 0}, {0, 15, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    set3(sensors.eastRef[4], k.east[0], k.east[1], k.east[2]);
    set3(sensors.northRef[4], k.north[0], k.north[1], k.north[2]);
    set3(sensors.accelUnit[4], 0.0f, 0.0f, 1.0f);
    GlFeedback fb(box);
    drawTransformedTag(sensors, calibration, track->sampleCount, 4);
    ASSERT_TRUE(fb.finish());
    // The forward sphere (radius 1) and nothing of it elsewhere.
    EXPECT_GT(verticesNear(fb, k.forward[0], k.forward[1], k.forward[2], 1.0), 10);
    EXPECT_EQ(verticesNear(fb, -k.forward[0], -k.forward[1], k.forward[2], 1.0), 0);
    // Three axes, four reference vectors; the state afterwards.
    EXPECT_EQ(fb.count(FbPrim::LINE), 7);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  }
  // A sample outside the track draws no tag.
  GlFeedback fb(box);
  drawTransformedTag(sensors, calibration, track->sampleCount, 10);
  drawTransformedTag(sensors, calibration, track->sampleCount, -1);
  ASSERT_TRUE(fb.finish());
  EXPECT_TRUE(fb.prims.empty());
}

namespace {

// A descending helix of n samples (0.01 rad and 0.5 m north per sample on a
// radius of 80 m) with a ribbon 1 m wide and a colour that changes per sample.
void makeHelix(Track& t, int n) {
  t.allocTrackMem(n);
  for (int i = 0; i < n; ++i) {
    const float a = 0.01f * i;  // rad
    const float c = std::cos(a), s = std::sin(a);
    t.x[i] = 80.0f * c;
    t.y[i] = 80.0f * s + 0.5f * i;
    t.z[i] = -10.0f - 5.0f * std::sin(0.003f * i);
    set3(t.axes.lateral[i], c, s, 0.0f);
    set3(t.axes.dorsal[i], 0.0f, 0.0f, 1.0f);
    set3(t.axes.ventral[i], 0.0f, 0.0f, -1.0f);
    for (int k = 0; k < 3; ++k) {
      const float p[3] = {t.x[i], t.y[i], t.z[i]};
      t.ribbon.ribbonTop1[i][k] = p[k] + 0.5f * t.axes.lateral[i][k];
      t.ribbon.ribbonTop2[i][k] = p[k] - 0.5f * t.axes.lateral[i][k];
      t.ribbon.flukePoint[i][k] = p[k] + 1.5f * t.axes.dorsal[i][k];
    }
    set3(t.ribbon.ribbonBottom1[i], t.ribbon.ribbonTop1[i][0], t.ribbon.ribbonTop1[i][1], t.ribbon.ribbonTop1[i][2] - 0.3f);
    set3(t.ribbon.ribbonBottom2[i], t.ribbon.ribbonTop2[i][0], t.ribbon.ribbonTop2[i][1], t.ribbon.ribbonTop2[i][2] - 0.3f);
    set3(t.ribbon.sampleColour[i], (i % 7) / 7.0f, (i % 11) / 11.0f, (i % 13) / 13.0f);
    set3(t.ribbon.flukeColour[i], (i % 2) ? 1.0f : 0.0f, 0.5f, 0.0f);
  }
}

// The ribbon strips as the box ribbon defines them, vertex by vertex.
void referenceBox(Track& t, int first, int end, int s0, int s1, bool fin) {
  const float grey[3] = {0.7f, 0.7f, 0.7f}, light[3] = {0.8f, 0.8f, 0.8f};
  for (int half = 0; half < 2; ++half) {
    glBegin(GL_QUAD_STRIP);
    for (int i = first; i < end; ++i) {
      glColor3fv((i & 1) ? t.ribbon.sampleColour[i] : grey);
      glNormal3fv(t.axes.dorsal[i]);
      if (half == 0) glVertex3fv(t.ribbon.ribbonTop1[i]);
      glVertex3f(t.x[i + 1], t.y[i + 1], t.z[i + 1]);
      if (half == 1) glVertex3fv(t.ribbon.ribbonTop2[i]);
    }
    glEnd();
  }
  float(*sides[3][3])[3] = {{t.ribbon.ribbonBottom1, t.ribbon.ribbonBottom2, t.axes.ventral},
                            {t.ribbon.ribbonTop1, t.ribbon.ribbonBottom1, t.axes.lateral},
                            {t.ribbon.ribbonTop2, t.ribbon.ribbonBottom2, t.axes.lateral}};
  for (auto& f : sides) {
    glBegin(GL_QUAD_STRIP);
    for (int i = s0; i < s1; ++i) {
      glColor3fv((i & 1) ? light : grey);
      glNormal3fv(f[2][i]);
      glVertex3fv(f[0][i]);
      glVertex3fv(f[1][i]);
    }
    glEnd();
  }
  // The line along the box's middle axis (the ribbon is thinner than
  // kRibbonCoreBelow pixels in every case here), unlit grey, a hair farther.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
  glDisable(GL_LIGHTING);
  glColor3f(0.45f, 0.45f, 0.45f);
  glDepthRange(0.0005, 1.0);  // a hair farther: the box's faces hide it
  glBegin(GL_LINE_STRIP);
  for (int i = first; i < end; ++i) {
    float p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = 0.25f * (t.ribbon.ribbonTop1[i][k] + t.ribbon.ribbonTop2[i][k] +
                      t.ribbon.ribbonBottom1[i][k] + t.ribbon.ribbonBottom2[i][k]);
    glVertex3fv(p);
  }
  glEnd();
  glPopAttrib();
  if (!fin) return;
  glBegin(GL_QUAD_STRIP);
  for (int i = first; i < end; ++i) {
    glColor3f(0.2f, 0.2f, 0.2f);
    glNormal3fv(t.axes.lateral[i]);
    glVertex3f(t.x[i], t.y[i], t.z[i]);
    glColor3fv(t.ribbon.flukeColour[i]);
    glVertex3fv(t.ribbon.flukePoint[i]);
  }
  glEnd();
}

void referenceNarrow(Track& t, int n) {
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= n - 21; ++i) {
    glColor3f((i & 1) ? 0.8f : 0.7f, (i & 1) ? 0.8f : 0.7f, (i & 1) ? 0.8f : 0.7f);
    glNormal3fv(t.axes.dorsal[i]);
    glVertex3f(t.x[i] + 0.5f * t.axes.lateral[i][0], t.y[i] + 0.5f * t.axes.lateral[i][1],
               t.z[i] + 0.5f * t.axes.lateral[i][2]);
    glVertex3f(t.x[i] - 0.5f * t.axes.lateral[i][0], t.y[i] - 0.5f * t.axes.lateral[i][1],
               t.z[i] - 0.5f * t.axes.lateral[i][2]);
  }
  glEnd();
  // The line along the band's middle, unlit grey, a hair nearer in depth.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
  glDisable(GL_LIGHTING);
  glColor3f(0.45f, 0.45f, 0.45f);
  glDepthRange(0.0, 0.9995);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= n - 21; ++i) glVertex3f(t.x[i], t.y[i], t.z[i]);
  glEnd();
  glPopAttrib();
}

void referenceLine(Track& t, int n) {
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= n - 21; ++i) glVertex3f(t.x[i], t.y[i], t.z[i]);
  glEnd();
}

// Primitives of a feedback capture as sorted, rounded records, for comparing
// two drawings of the same geometry whatever the order they were sent in.
std::vector<std::vector<long>> primitiveSet(const GlFeedback& fb) {
  std::vector<std::vector<long>> out;
  for (const FbPrim& p : fb.prims) {
    std::vector<long> rec{static_cast<long>(p.kind)};
    for (const FbVertex& v : p.v) {
      for (double c : {v.x, v.y, v.z * 1e3}) rec.push_back(std::lround(c * 100.0));
      for (float c : v.rgba) rec.push_back(std::lround(c * 1000.0f));
    }
    out.push_back(rec);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The strips are sent in pieces, without the parts that lie outside the view:
// the primitives that reach the window are exactly those of the whole strips.
TEST_F(TrackDrawTest, PiecewiseStripsGiveTheWholeStripsPicture) {
  const int n = 20000;  // longer than one piece of the vertex buffer
  makeHelix(*track, n);
  const int c = 10000;
  view.showFluking = true;
  struct Case {
    const char* what;
    int kind;        // 0 box with fin, 1 narrow, 2 line
    size_t whole;    // triangles or segments of the whole strips (with the middle line)
    float zoom;      // view zoom
    bool mostInView;
  };
  const Case cases[] = {
      {"box ribbon with fin", 0, 7u * (n - 22) + 6u * 7199, 1.0f, false},
      {"narrow ribbon", 1, 3u * (n - 21), 1.0f, false},
      {"line", 2, n - 21u, 1.0f, false},
      // Zoomed far out: runs longer than one piece of the buffer.
      {"box ribbon, all in view", 0, 7u * (n - 22) + 6u * 7199, 0.004f, true},
      {"line, all in view", 2, n - 21u, 0.004f, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::vector<long>> sets[2];
    for (int pass = 0; pass < 2; ++pass) {
      glTestResetState();
      glTestProjection();
      glMatrixMode(GL_PROJECTION);
      glScalef(k.zoom, k.zoom, k.zoom);
      glMatrixMode(GL_MODELVIEW);
      glRotatef(-75.0f, 1.0f, 0.0f, 0.0f);
      glTranslatef(-track->x[c], -track->y[c], -track->z[c]);
      GlFeedback fb(1 << 24);
      if (pass == 0) {
        if (k.kind == 0) drawTrackBox(*track, n, c, CONTROLS_SHOWN, TRACK_FULL, view.showFluking);
        if (k.kind == 1) drawNarrowTrack(*track, n);
        if (k.kind == 2) drawTrackLine(*track, n);
      } else {
        if (k.kind == 0) referenceBox(*track, 1, n - 20, c - 3600, c + 3600, true);
        if (k.kind == 1) referenceNarrow(*track, n);
        if (k.kind == 2) referenceLine(*track, n);
      }
      ASSERT_TRUE(fb.finish());
      sets[pass] = primitiveSet(fb);
    }
    if (k.mostInView) {
      EXPECT_GT(sets[1].size(), k.whole / 2);
    } else {
      EXPECT_GT(sets[1].size(), k.whole / 20);  // a good part of the helix is in view
      EXPECT_LT(sets[1].size(), k.whole / 2);   // and most of it is not
    }
    EXPECT_TRUE(sets[0] == sets[1]) << sets[0].size() << " vs " << sets[1].size();
  }
}
