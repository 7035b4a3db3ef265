// Drawing of the sound view's panel in the overlay.
//
// Units: the caller's overlay matrix (x 0 ... 160, y 0 ... 120); the panel is
// drawn at a 0.3 scale into x 0 ... 300, y 0 ... about 135 of its own units,
// that is 90 by 40.5 overlay units from the caller's origin. Time runs along x
// (span s of sound), frequency up y (rowsShown rows of the columns).
#include "SoundSpectrogramDraw.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "SoundSettings.h"
#include "SoundSpectrogram.h"
#include "screenGUI.h"

namespace {

constexpr float kPanelScale = 0.3f;   // panel units to the caller's units
constexpr float kPanelHeight = 135.0f;
constexpr float kLabelScale = 0.1f;   // stroke-font units to panel units
// Panel units that a frequency label's text rises above its baseline: the
// stroke font's digits and capitals are 100 font units tall.
constexpr float kLabelHeight = 100.0f * kLabelScale;
constexpr float kLabelX = 12.0f;          // panel units, right of the longest kHz tick (10)
constexpr float kLabelBelowTick = 0.95f;  // baseline height over the tick's height
constexpr float kLabelTopGap = 2.0f;      // panel units between a label and the top edge
constexpr float kLabelGlyphGap = 2.0f;    // panel units between the glyphs and a label

void strokeLabel(float x, float y, const char* text) {
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(kLabelScale, kLabelScale, 1.0f);
  for (const char* c = text; *c != '\0'; ++c) glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
}

// Tick length: long at multiples of 10, middle at other multiples of 5.
float tickLength(int i, float ten, float five, float one) {
  if (i % 10 == 0) return ten;
  if (i % 5 == 0) return five;
  return one;
}

}  // namespace

PanelSpot frequencyLabelSpot(float tickY, float top) {
  PanelSpot at;
  at.x = kLabelX;
  at.y = kLabelBelowTick * tickY;
  // The whole text inside the panel: a label at the top edge moves down.
  const float highest = top - kLabelTopGap - kLabelHeight;
  if (at.y > highest) at.y = highest;
  if (at.y < 0.0f) at.y = 0.0f;
  // The glyphs cover panel x up to glyphRight and y from glyphBottom to
  // glyphTop; a label whose text reaches into those heights starts right of
  // them.
  const float glyphRight = (kSpectGlyphX + kSpectGlyphSize) / kPanelScale;
  const float glyphBottom = kBrightnessGlyphY / kPanelScale;
  const float glyphTop = (kFrequencyGlyphY + kSpectGlyphSize) / kPanelScale;
  if (at.y < glyphTop + kLabelGlyphGap && at.y + kLabelHeight > glyphBottom - kLabelGlyphGap)
    at.x = glyphRight + kLabelGlyphGap;
  return at;
}

void drawSpectrogram(const Spectrogram& s, float brightness) {
  glPushMatrix();
  glScalef(kPanelScale, kPanelScale, 1.0f);

  const float zoom = s.settings->spectFreqZoom;
  // Rows above half the sample rate mirror those below: they are not shown,
  // and the rows that are fill the panel.
  const int rowsShown = s.panelRows(zoom);
  const bool halfRate = rowsShown < Spectrogram::shownRows(zoom);
  const float h = kPanelHeight / static_cast<float>(rowsShown);  // panel units per row
  const float w = s.plotWidth / static_cast<float>(s.columnCount);  // panel units per column
  const float d = s.plotWidth / s.span;  // panel units per second of sound, whatever the channels
  const float top = halfRate ? static_cast<float>(rowsShown) * h
                             : static_cast<float>(kSpectRows) * h * zoom;

  // Columns, one triangle strip each, every second row.
  const int rowsDrawn = rowsShown < kSpectColumnFloats ? rowsShown : kSpectColumnFloats;
  for (int i = 0; i < s.columnCount; ++i) {
    const float* col = s.columns[(s.ringCursor + i) % s.columnCount];
    glBegin(GL_TRIANGLE_STRIP);
    for (int j = 1; j < rowsDrawn; j += 2) {
      const unsigned char* rgb = s.clut[Spectrogram::colourIndex(col[j], brightness)];
      glColor3ub(rgb[0], rgb[1], rgb[2]);
      glVertex2f(static_cast<float>(i) * w, static_cast<float>(j) * h);
      glVertex2f(static_cast<float>(i + 1) * w, static_cast<float>(j) * h);
    }
    glEnd();
  }

  // Time ticks, one per second of sound.
  glColor4f(1.0f, 1.0f, 1.0f, 4.0f);
  glBegin(GL_LINES);
  for (int i = 0; i < 24; ++i) {
    const float x = static_cast<float>(i) * d;
    glVertex2f(x, top);
    glVertex2f(x, top - tickLength(i, 9.0f, 5.0f, 2.0f));
  }
  glEnd();

  glColor3f(1.0f, 1.0f, 1.0f);
  strokeLabel(9.6f * d, top - 22.0f, s.labels[0]);
  strokeLabel(19.2f * d, top - 22.0f, s.labels[1]);

  // Frequency ticks, one per kHz: K panel units per kHz. Without sound there
  // is no frequency scale.
  const float binHz = static_cast<float>(s.soundRate) / s.windowSize;
  if (binHz > 0.0f) {
    const float k = h * 1000.0f / binHz;
    const int kHzTicks = static_cast<int>(50.0f * zoom);
    const float halfRateKHz = 0.0005f * static_cast<float>(s.soundRate);
    for (int i = 1; i < kHzTicks && static_cast<float>(i) <= halfRateKHz; ++i) {
      const float y = static_cast<float>(i) * k;
      glRectf(0.0f, y - 0.5f, tickLength(i, 10.0f, 5.0f, 2.0f), y + 0.5f);
    }
    // Two labels, each a little below its tick, for the frequencies the panel
    // shows ("5 KHz" and "10 KHz" on a panel up to 10.5 kHz), inside the
    // panel and clear of the glyphs.
    float kHz[2];
    if (Spectrogram::frequencyLabels(s.panelTopHz(zoom), kHz)) {
      for (float f : kHz) {
        char text[32];
        std::snprintf(text, sizeof text, "%g KHz", static_cast<double>(f));
        const PanelSpot at = frequencyLabelSpot(f * k, top);
        strokeLabel(at.x, at.y, text);
      }
    }
  }

  glPopMatrix();
}
