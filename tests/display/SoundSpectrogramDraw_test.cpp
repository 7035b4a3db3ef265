// What the sound view's panel sends to OpenGL (feedback mode on the test
// window): the columns fill 90 x 40.5 units of the caller, coloured by the
// colour table, with one time tick per second along the top.
#include "SoundSpectrogramDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "SoundWriter.h"
#include "TempDirTest.h"

namespace {

// The capture around the panel: x -5 ... 100, y -5 ... top, caller units.
WorldBox panelBox(double top) {
  WorldBox box;
  box.x0 = -5.0;
  box.x1 = 100.0;
  box.y0 = -5.0;
  box.y1 = top;
  return box;
}

// Bounds of a primitive's vertices in panel units (the panel is drawn at a
// scale of 0.3 caller units per panel unit).
struct PanelBounds {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
};
PanelBounds panelBounds(const FbPrim& p) {
  PanelBounds b;
  for (const FbVertex& v : p.v) {
    b.x0 = std::min(b.x0, v.x / 0.3);
    b.x1 = std::max(b.x1, v.x / 0.3);
    b.y0 = std::min(b.y0, v.y / 0.3);
    b.y1 = std::max(b.y1, v.y / 0.3);
  }
  return b;
}

// Whether label strokes lie at x 12 ... 60 (panel units), from a little below
// the height `base` (panel units) up to 13 above it.
bool labelAt(const GlFeedback& fb, double base) {
  for (const FbPrim& p : fb.prims) {
    if (p.kind != FbPrim::LINE) continue;
    for (const FbVertex& v : p.v) {
      const double x = v.x / 0.3, y = v.y / 0.3;
      if (x > 11.5 && x < 60.0 && y > base - 1.0 && y < base + 13.0) return true;
    }
  }
  return false;
}

// Whether a line vertex of the panel's drawing (caller units) lies on the
// overlay's brightness or frequency-zoom glyph (x 2 ... 7, y 2 ... 13).
bool onGlyphs(const FbVertex& v) {
  return v.x > 2.0 && v.x < 7.0 && v.y > 2.0 && v.y < 13.0;
}

// Where the two frequency labels of a 4, 8 and 48 kHz file go (panel units,
// start of the baseline) at the start zoom: a little below their tick, but the
// top label of a 4 kHz file moved down so that its text (10 units tall) ends
// 2 units below the panel's top edge, and the 1 kHz label of an 8 kHz file,
// which would lie beside the glyphs, right of them. No window is needed.
TEST_F(TempDirTest, FrequencyLabelsStayInsideThePanelAndClearOfTheGlyphs) {
  struct Case {
    int rate;
    double kHz[2];
    double x[2], y[2];  // panel units
  } cases[] = {
      {4000, {1, 2}, {12, 12}, {0.95 * 66.4615, 135 - 12}},
      {8000, {1, 2}, {7 / 0.3 + 2, 12}, {0.95 * 33.4884, 0.95 * 2 * 33.4884}},
      {48000, {10, 20}, {12, 12}, {0.95 * 64, 0.95 * 128}},
  };
  SessionSettings gui;
  gui.sound.spectFreqZoom = 0.5f;  // the start value
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    SoundWriter w;
    w.rate = c.rate;
    ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(1.0)}));
    StreamCapture quiet(2);
    Spectrogram s("snd", 24.0f, 40, &gui.sound, &gui.record, 0);
    quiet.finish();
    const int rows = s.panelRows(gui.sound.spectFreqZoom);
    const double k = 135.0 / rows * 1000.0 / (c.rate / s.windowSize);  // panel units per kHz
    float labels[2];
    ASSERT_TRUE(Spectrogram::frequencyLabels(s.panelTopHz(gui.sound.spectFreqZoom), labels));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(labels[i], c.kHz[i]);
      const PanelSpot at = frequencyLabelSpot(static_cast<float>(c.kHz[i] * k), 135.0f);
      EXPECT_NEAR(at.x, c.x[i], 1e-3) << c.kHz[i];
      EXPECT_NEAR(at.y, c.y[i], 1e-3) << c.kHz[i];
      EXPECT_LE(at.y + 10.0f, 133.0f + 1e-3f);
      // Right of the glyphs (x up to 23.3) or above them (y up to 43.3).
      EXPECT_TRUE(at.x > 7 / 0.3 || at.y > 13 / 0.3) << c.kHz[i];
      EXPECT_LT(std::fabs(at.y - c.kHz[i] * k), 12.0) << "far from its tick";
    }
  }
}

class SpectrogramDrawTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!glTestWindow()) GTEST_SKIP() << "no display";
    glTestResetState();
    open(96000, 1);  // 4096-point windows, 1125 columns, rows up to 2048 (48 kHz)
  }
  void open(int rate, int channels) {
    SoundWriter w;
    w.rate = rate;
    w.channels = channels;
    ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(1.0)}));
    StreamCapture quiet(2);
    s.reset();
    s.reset(new Spectrogram("snd", 24.0f, 40, &gui.sound, &gui.record, 0));
    quiet.finish();
  }
  SessionSettings gui;
  std::unique_ptr<Spectrogram> s;
};

TEST_F(SpectrogramDrawTest, ColumnsTicksAndColours) {
  ASSERT_EQ(s->columnCount, 1125);
  gui.sound.spectFreqZoom = 0.05f;  // 90 rows shown: 45 vertex pairs per column
  for (int c = 0; c < s->columnCount; ++c)
    for (int k = 0; k < kSpectColumnFloats; ++k) s->columns[c][k] = 0.3f;
  s->columns[0][1] = 1.5f;  // one white row at the start of column 0
  s->ringCursor = 1;        // column 0 is then drawn last

  GlFeedback fb(panelBox(50.0));
  drawSpectrogram(*s, 1.0f);
  ASSERT_TRUE(fb.finish());

  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  int white = 0, other = 0;
  double whiteX = -1;
  for (const FbVertex& v : fb.vertices(FbPrim::POLYGON)) {
    if (v.y > 40.6) continue;  // labels and ticks lie at the top
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
    if (v.rgba[0] > 0.99f && v.rgba[1] > 0.99f && v.rgba[2] > 0.99f) {
      ++white;
      whiteX = std::max(whiteX, v.x);
    } else if (std::fabs(v.rgba[1] - 25 / 255.0f) < 1e-3 && std::fabs(v.rgba[2] - 68 / 255.0f) < 1e-3) {
      ++other;  // index 120 of the colour table: (0, 25, 68)
    }
  }
  EXPECT_NEAR(x0, 0.0, 1e-3);
  EXPECT_NEAR(x1, 90.0, 1e-3);
  EXPECT_NEAR(y0, 1 * 0.3 * 135.0 / 90, 1e-3);   // row 1
  EXPECT_NEAR(y1, 89 * 0.3 * 135.0 / 90, 1e-3);  // row 89
  EXPECT_GT(white, 0);
  EXPECT_NEAR(whiteX, 90.0, 1e-3);  // the first column sits at the right end
  EXPECT_GT(other, 1000);

  // 24 time ticks, 12.5 panel units (3.75 caller units) apart, 9 / 5 / 2 long.
  int ticks = 0;
  for (const FbPrim& p : fb.prims) {
    if (p.kind != FbPrim::LINE || p.v.size() != 2) continue;
    const double x = p.v[0].x;
    const bool vertical = std::fabs(p.v[1].x - x) < 1e-6;
    const bool fromTop = std::fabs(std::max(p.v[0].y, p.v[1].y) - 40.5) < 1e-3;
    if (!vertical || !fromTop) continue;  // label strokes
    const int i = static_cast<int>(std::lround(x / 3.75));
    EXPECT_NEAR(x, i * 3.75, 1e-3);
    const double len = std::fabs(p.v[0].y - p.v[1].y) / 0.3;  // panel units
    EXPECT_NEAR(len, i % 10 == 0 ? 9 : i % 5 == 0 ? 5 : 2, 1e-3) << i;
    ++ticks;
  }
  EXPECT_EQ(ticks, 24);
}

// At the smallest frequency zoom the panel still has rows: each column is one
// band of cells (rows 1 and 3 of 4) at finite places, with all 24 time ticks.
TEST_F(SpectrogramDrawTest, SmallestFrequencyZoomKeepsRows) {
  const int allColumns = s->columnCount;
  s->columnCount = 3;
  gui.sound.spectFreqZoom = kMinFreqZoom;
  GlFeedback fb(panelBox(70.0));
  drawSpectrogram(*s, 1.0f);
  ASSERT_TRUE(fb.finish());
  const double h = 0.3 * 135.0 / 4;  // caller units per row
  int cellVertices = 0;
  for (const FbVertex& v : fb.vertices(FbPrim::POLYGON)) {
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    if (v.x > 11.0 && (std::fabs(v.y - h) < 1e-3 || std::fabs(v.y - 3 * h) < 1e-3)) ++cellVertices;
  }
  EXPECT_GE(cellVertices, 2);  // the columns beyond the frequency ticks' width
  int timeTicks = 0;
  for (const FbPrim& p : fb.prims)
    if (p.kind == FbPrim::LINE && p.v.size() == 2 && std::fabs(p.v[0].x - p.v[1].x) < 1e-6 &&
        std::fabs(std::max(p.v[0].y, p.v[1].y) - 0.3 * 1800 * (135.0 / 4) * kMinFreqZoom) < 1e-2)
      ++timeTicks;
  EXPECT_EQ(timeTicks, 24);
  s->columnCount = allColumns;
}

// One frequency tick per kHz below 50 kHz x zoom (10 / 5 / 2 panel units
// long) and the kHz labels that fit the zoom, at 96000 Hz: bins of 23.4375
// Hz, so one kHz is 42.67 rows.
TEST_F(SpectrogramDrawTest, FrequencyTicksAndLabelsFollowTheZoom) {
  struct Case {
    float zoom;
    int ticks;
    bool label5, label10, label20;  // "5 KHz", "10 KHz", "20 KHz" drawn
  };
  const Case cases[] = {{0.5f, 24, false, true, true}, {0.25f, 11, true, true, false}};
  const int allColumns = s->columnCount;
  s->columnCount = 1;  // one column keeps the capture small; the ticks do not depend on it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    gui.sound.spectFreqZoom = c.zoom;
    const double kHz = 135.0 / static_cast<int>(1800 * c.zoom) * (1000.0 / 23.4375);  // panel units per kHz
    GlFeedback fb(panelBox(70.0));
    drawSpectrogram(*s, 1.0f);
    ASSERT_TRUE(fb.finish());

    std::set<int> ticks;  // kHz of each tick (a rectangle may come as two triangles)
    for (const FbPrim& p : fb.prims) {
      if (p.kind != FbPrim::POLYGON) continue;
      const PanelBounds b = panelBounds(p);
      if (std::fabs(b.x0) > 1e-3 || std::fabs(b.y1 - b.y0 - 1.0) > 1e-3) continue;  // a column
      const int i = static_cast<int>(std::lround((b.y0 + 0.5) / kHz));
      EXPECT_NEAR(b.y0 + 0.5, i * kHz, 1e-3);
      EXPECT_NEAR(b.x1, i % 10 == 0 ? 10 : i % 5 == 0 ? 5 : 2, 1e-3) << i;
      ticks.insert(i);
    }
    ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
    EXPECT_EQ(*ticks.begin(), 1);
    EXPECT_EQ(*ticks.rbegin(), c.ticks);

    // Label strokes start at x 12 (panel units), from their base height up.
    EXPECT_EQ(labelAt(fb, 4.75 * kHz), c.label5);
    EXPECT_EQ(labelAt(fb, 9.5 * kHz), c.label10);
    EXPECT_EQ(labelAt(fb, 19.0 * kHz), c.label20);
  }
  s->columnCount = allColumns;
}

// Low-rate and stereo files: the rows stop at half the sample rate and fill
// the panel, the kHz ticks and the two labels follow the file's rate (a 4 kHz
// file is labelled up to 2 kHz), the labels stay inside the panel and off the
// glyphs, and the time ticks are one second of sound apart whatever the
// channel count.
TEST_F(SpectrogramDrawTest, LowRateAndStereoPanelsShowTheirOwnScale) {
  struct Case {
    int rate, channels;
    int rows;          // rows shown: bins 0 ... N / 2
    int ticks;         // kHz ticks
    double label[2];   // kHz of the labels
  } cases[] = {
      {4000, 1, 65, 2, {1, 2}},
      {8000, 1, 129, 4, {1, 2}},
      {8000, 2, 129, 4, {1, 2}},
      {48000, 1, 900, 24, {10, 20}},  // rows up to 21 kHz of 24
  };
  gui.sound.spectFreqZoom = 0.5f;  // the start value: 900 rows asked for
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, channels " + std::to_string(c.channels));
    open(c.rate, c.channels);
    ASSERT_EQ(s->panelRows(gui.sound.spectFreqZoom), c.rows);
    const int allColumns = s->columnCount;
    s->columnCount = 2;
    GlFeedback fb(panelBox(70.0));
    drawSpectrogram(*s, 1.0f);
    ASSERT_TRUE(fb.finish());
    s->columnCount = allColumns;

    const double h = 135.0 / c.rows;  // panel units per row
    const double kHz = h * 1000.0 / (c.rate / s->windowSize);
    double top = -1e9;  // highest cell vertex, panel units
    std::set<int> ticks;
    for (const FbPrim& p : fb.prims) {
      if (p.kind != FbPrim::POLYGON) continue;
      const PanelBounds b = panelBounds(p);
      if (std::fabs(b.x0) < 1e-3 && std::fabs(b.y1 - b.y0 - 1.0) < 1e-3 && b.x1 <= 10.0 + 1e-3) {
        ticks.insert(static_cast<int>(std::lround((b.y0 + 0.5) / kHz)));
      } else {
        top = std::max(top, b.y1);
      }
    }
    // The last odd row below the rows shown, at the top of the panel.
    EXPECT_NEAR(top, ((c.rows - 2) / 2 * 2 + 1) * h, 1e-3);
    EXPECT_LE(top, 135.0);
    EXPECT_EQ(static_cast<int>(ticks.size()), c.ticks);
    EXPECT_EQ(*ticks.rbegin(), c.rate / 2000);

    // Label strokes at x 12 ... 60 (panel units): one group a little below
    // each labelled kHz tick, none above the panel.
    for (double f : c.label) EXPECT_TRUE(labelAt(fb, 0.95 * f * kHz)) << f;
    EXPECT_FALSE(labelAt(fb, 0.95 * 5 * kHz));
    // No label stroke (every line but the time ticks from the top) reaches
    // within 2 units of the panel's top or onto the glyphs.
    for (const FbPrim& p : fb.prims) {
      if (p.kind != FbPrim::LINE) continue;
      const bool timeTick = p.v.size() == 2 && std::fabs(p.v[0].x - p.v[1].x) < 1e-6 &&
                            std::fabs(std::max(p.v[0].y, p.v[1].y) / 0.3 - 135.0) < 1e-2;
      if (timeTick) continue;
      for (const FbVertex& v : p.v) {
        EXPECT_LE(v.y / 0.3, 133.0 + 1e-3);
        EXPECT_FALSE(onGlyphs(v)) << v.x << " " << v.y;
      }
    }

    // 24 time ticks one second of sound (12.5 panel units) apart.
    int timeTicks = 0;
    double lastX = -1.0;
    for (const FbPrim& p : fb.prims) {
      if (p.kind != FbPrim::LINE || p.v.size() != 2 || std::fabs(p.v[0].x - p.v[1].x) > 1e-6) continue;
      if (std::fabs(std::max(p.v[0].y, p.v[1].y) / 0.3 - 135.0) > 1e-2) continue;
      lastX = std::max(lastX, p.v[0].x / 0.3);
      ++timeTicks;
    }
    EXPECT_EQ(timeTicks, 24);
    EXPECT_NEAR(lastX, 23 * 12.5, 1e-3);
  }
}

}  // namespace
