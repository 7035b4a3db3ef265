// The angle strips of the overlay: depth, pitch, roll, heading (and |A|,
// |M|) of the whole of track 1, one minimum-maximum envelope per pixel
// column, so that a record of any length is read whole; the dives, the
// suggested level stretches, the calibrated stretch and the cursor are
// marked on them. Overlay space: x 0 ... 160 from the left, y 0 ... 120 from
// the bottom.
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "StripEnvelope.h"
#include "ViewSettings.h"
#include "diveClasses.h"
#include "sceneRules.h"

namespace {

constexpr int kMaxColumns = 4096;  // pixel columns drawn at most

void stripText(float x, float y, const char* text, float scale) {
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(scale, scale, 1.0f);  // stroke font units to overlay units
  for (const char* c = text; *c != '\0'; ++c) glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
}

// A band over samples first ... end - 1 across rows bottom ... top.
void sampleBand(const StripArea& a, int first, int end, int n, float bottom, float top) {
  if (end <= first || n <= 0) return;
  glRectf(stripX(a, first, n), bottom, stripX(a, end, n), top);
}

// The range a strip is drawn over: a heading the whole circle; pitch and
// roll about 0, out to the largest magnitude shown rounded up to 10 degrees
// (at least 10, at most 180); the rest from its smallest to its largest value.
void stripRange(const AngleStrip& s, const std::vector<float>& low,
                const std::vector<float>& high, float* lo, float* hi) {
  float a = INFINITY, b = -INFINITY;
  for (size_t c = 0; c < low.size(); ++c) {
    if (std::isfinite(low[c])) a = std::min(a, low[c]);
    if (std::isfinite(high[c])) b = std::max(b, high[c]);
  }
  if (!std::isfinite(a) || !std::isfinite(b)) {
    a = 0.0f;
    b = 1.0f;
  }
  if (s.circular && !s.symmetric) {
    *lo = -180.0f;
    *hi = 180.0f;
    return;
  }
  if (s.symmetric) {
    const float m = std::max(std::fabs(a), std::fabs(b));
    const float r = std::min(180.0f, std::max(10.0f, std::ceil(m / 10.0f) * 10.0f));
    *lo = -r;
    *hi = r;
    return;
  }
  if (s.downward) a = std::min(a, 0.0f);  // depth from the surface down
  if (b - a < 1e-3f) {
    a -= 0.5f;
    b += 0.5f;
  }
  *lo = a;
  *hi = b;
}

}  // namespace

void Scene::drawAngleStrips(Session& s, const ViewSettings& view) {
  const std::vector<AngleStrip> strips = s.angleStrips(view.showMagnitudeStrips);
  if (strips.empty()) return;
  const int n = strips[0].count;
  if (n <= 0) return;
  const StripArea area;
  // One column per pixel: the viewport's pixels per overlay unit, from the
  // projection's x scale (2 / overlay width).
  GLint vp[4] = {0, 0, 0, 0};
  GLfloat projection[16] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  const float pixelsPerUnit = static_cast<float>(vp[2]) * projection[0] / 2.0f;
  int columns = static_cast<int>(pixelsPerUnit * (area.right - area.left));
  columns = std::max(1, std::min(columns, kMaxColumns));
  const float colWidth = (area.right - area.left) / static_cast<float>(columns);
  const int count = static_cast<int>(strips.size());

  glDisable(GL_DEPTH_TEST);
  // Background of the whole area and its labels.
  glColor4f(0.97f, 0.97f, 0.97f, 0.75f);
  glRectf(kStripLabelLeft - 0.5f, area.bottom - 0.5f, area.right + 0.5f, area.top + 0.5f);

  // Dives (pale orange), suggested stretches (green, the chosen one
  // stronger), the calibrated stretch (blue) across every strip.
  const diveClasses* dives = s.tables.dives();
  if (dives != nullptr) {
    glColor4f(1.0f, 0.75f, 0.45f, 0.35f);
    for (int d = 0; d < dives->diveCount; ++d)
      sampleBand(area, dives->diveStart[d], dives->diveEnd[d] + 1, n, area.bottom, area.top);
  }
  const std::vector<LevelStretch>& suggested = s.overview.suggestions;
  for (size_t k = 0; k < suggested.size(); ++k) {
    const bool chosen = static_cast<int>(k) == s.overview.chosen;
    glColor4f(0.1f, 0.7f, 0.2f, chosen ? 0.55f : 0.3f);
    sampleBand(area, suggested[k].set, suggested[k].rec, n, area.bottom, area.top);
  }
  if (s.calibration.calibrated() && s.calibration.stretchStart() >= 0) {
    glColor4f(0.2f, 0.3f, 0.95f, 0.45f);
    sampleBand(area, s.calibration.stretchStart(), s.calibration.stretchEnd(), n, area.bottom,
               area.top);
  }

  std::vector<float> low(static_cast<size_t>(columns)), high(static_cast<size_t>(columns));
  glLineWidth(1.0f);
  for (int k = 0; k < count; ++k) {
    const AngleStrip& strip = strips[static_cast<size_t>(k)];
    float bottom = 0.0f, top = 0.0f;
    stripRow(area, k, count, &bottom, &top);
    envelopePerColumn(strip.values, std::min(strip.count, n), columns, low.data(), high.data());
    float lo = 0.0f, hi = 1.0f;
    stripRange(strip, low, high, &lo, &hi);
    const float inner = (top - bottom) * 0.9f;
    const float base = bottom + (top - bottom) * 0.05f;
    // A value's height in the strip; depth grows downward.
    const auto yOf = [&](float v) {
      float f = (v - lo) / (hi - lo);
      f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
      return strip.downward ? base + inner * (1.0f - f) : base + inner * f;
    };
    // Frame line between strips and the zero line of signed quantities.
    glColor4f(0.4f, 0.4f, 0.4f, 0.8f);
    glBegin(GL_LINES);
    glVertex2f(kStripLabelLeft - 0.5f, bottom);
    glVertex2f(area.right, bottom);
    if (lo < 0.0f && hi > 0.0f && !strip.downward) {
      glColor4f(0.6f, 0.6f, 0.6f, 0.6f);
      glVertex2f(area.left, yOf(0.0f));
      glVertex2f(area.right, yOf(0.0f));
    }
    glEnd();
    // The envelope: one vertical line per column from its smallest to its
    // largest value, joined to the column before so that the line is unbroken.
    glColor3f(0.05f, 0.15f, 0.45f);
    glBegin(GL_LINES);
    float prevLow = NAN, prevHigh = NAN;
    for (int c = 0; c < columns; ++c) {
      const float a = low[static_cast<size_t>(c)], b = high[static_cast<size_t>(c)];
      if (!std::isfinite(a)) {
        prevLow = prevHigh = NAN;
        continue;
      }
      float y0 = a, y1 = b;
      // Join to the column before, except across a wrap of a circular series.
      if (std::isfinite(prevLow) && !(strip.circular && std::fabs(a - prevHigh) > 180.0f &&
                                      std::fabs(b - prevLow) > 180.0f)) {
        y0 = std::min(y0, prevHigh);
        y1 = std::max(y1, prevLow);
      }
      const float x = area.left + colWidth * (static_cast<float>(c) + 0.5f);
      float ya = yOf(y0), yb = yOf(y1);
      if (std::fabs(yb - ya) < 0.05f) yb = ya + 0.05f;  // a flat column still shows
      glVertex2f(x, ya);
      glVertex2f(x, yb);
      prevLow = a;
      prevHigh = b;
    }
    glEnd();
    // Label and range at the left.
    char text[48];
    glColor3f(0.0f, 0.0f, 0.0f);
    const float scale = std::min(0.012f, (top - bottom) * 0.0035f);
    stripText(kStripLabelLeft, top - (top - bottom) * 0.4f, strip.label.c_str(), scale);
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(strip.downward ? lo : hi));
    stripText(kStripLabelLeft, top - (top - bottom) * 0.85f, text, scale * 0.8f);
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(strip.downward ? hi : lo));
    stripText(kStripLabelLeft + 10.0f, top - (top - bottom) * 0.85f, text, scale * 0.8f);
  }

  // Numbers of the suggestions, at their start in the top strip.
  glColor3f(0.0f, 0.4f, 0.1f);
  for (size_t k = 0; k < suggested.size(); ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(k) + 1);
    stripText(stripX(area, suggested[k].set, n), area.top - 2.5f, text, 0.012f);
  }
  // The cursor.
  const int cursor = s.playback.cursor;
  if (cursor >= 0 && cursor < n) {
    const float x = stripX(area, cursor, n);
    glLineWidth(2.0f);
    glColor3f(0.9f, 0.1f, 0.1f);
    glBegin(GL_LINES);
    glVertex2f(x, area.bottom);
    glVertex2f(x, area.top);
    glEnd();
    glLineWidth(1.0f);
  }
  glEnable(GL_DEPTH_TEST);
}
