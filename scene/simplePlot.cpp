#include "simplePlot.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>

#include "SessionSettings.h"
#include "sceneRules.h"

namespace {

constexpr float kTextScale = 0.018f;  // stroke-font units to overlay units

void strokeText(float x, float y, const char* text) {
  if (text == nullptr) return;
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(kTextScale, kTextScale, 1.0f);
  for (const char* c = text; *c != '\0'; ++c) glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
}

void hLine(float x0, float x1, float y) {
  glVertex2f(x0, y);
  glVertex2f(x1, y);
}

void vLine(float x, float y0, float y1) {
  glVertex2f(x, y0);
  glVertex2f(x, y1);
}

}  // namespace

simplePlot::simplePlot(float duration, float dt, float base, float l, float w, const char* units)
    : left(l), width(w), baseline(base), sampleTime(dt) {
  if (duration > 0.0f) unitsPerSecond = width / duration;
  // The quotient of the single-precision times is taken in double precision:
  // 30 s at 0.2 s lies just below 150 and gives 150 values plus one.
  if (dt > 0.0f && duration > 0.0f) {
    const double n = static_cast<double>(duration) / static_cast<double>(dt) + 1.0;
    pointCount = n < 1.0e6 ? static_cast<int>(n) : 1000000;
  }
  if (pointCount > 0) pointSpacing = width / static_cast<float>(pointCount);
  boundedCopy(unitsLabel, static_cast<int>(sizeof unitsLabel), units ? units : "");
}

void simplePlot::plotFrame(const char* title) {
  const float right = left + width;
  strokeText(right - 20.0f, baseline + 11.0f, title);
  strokeText(right - 3.0f, baseline + 11.0f, unitsLabel);
  frameLines();
}

void simplePlot::frameLines() {
  const float right = left + width;
  glBegin(GL_LINES);
  glColor3f(0.8f, 0.0f, 0.0f);
  hLine(left, right, baseline);
  glColor3f(0.8f, 0.85f, 0.8f);
  const float grid[] = {10.0f, 5.0f, -5.0f, -10.0f, -15.0f};
  for (float g : grid) hLine(left, right, baseline + g);
  vLine(left + 10.0f * unitsPerSecond, baseline - 10.0f, baseline + 10.0f);
  vLine(left + 20.0f * unitsPerSecond, baseline - 10.0f, baseline + 10.0f);
  glColor3f(0.0f, 0.0f, 0.0f);
  vLine(left, baseline - 15.0f, baseline + 10.0f);
  vLine(right, baseline - 15.0f, baseline + 10.0f);
  glEnd();
}

template <class F>
void simplePlot::plotLine(int start, int first, int count, F q, float unit) {
  // Chart positions i whose series index start + i lies in first ... count - 1.
  const long lo = static_cast<long>(first) - start;
  const long hi = static_cast<long>(count) - 1 - start;
  const int i0 = lo > 0 ? static_cast<int>(lo > pointCount ? pointCount + 1 : lo) : 0;
  const int i1 = hi < pointCount ? static_cast<int>(hi < -1 ? -1 : hi) : pointCount;
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_LINE_STRIP);
  for (int i = i0; i <= i1; ++i) {
    const int k = start + i;
    const float v = q(k);
    if (!std::isfinite(v)) {
      // No point here: the line breaks and goes on at the next value.
      glEnd();
      glBegin(GL_LINE_STRIP);
      continue;
    }
    glVertex2f(left + static_cast<float>(i) * pointSpacing, baseline + unit * v);
  }
  glEnd();
}

void simplePlot::plotValue(const float* series, float scale, int start, const char* title,
                           int count, const bool* absent) {
  plotFrame(title);
  if (series == nullptr) return;
  // An absent sample has no value: the line breaks there as at any non-finite one.
  plotLine(start, 0, count, [&](int k) {
    return absent != nullptr && absent[k] ? NAN : series[k] * scale;
  });
}

void simplePlot::plotDelta(const float* series, int start, const char* title, int count) {
  plotFrame(title);
  if (series == nullptr || !(sampleTime > 0.0f)) return;
  // Each value is compared with the one before it, so series index 0 has no point.
  plotLine(start, 1, count, [&](int k) { return (series[k] - series[k - 1]) / sampleTime; });
}

void simplePlot::plotRate(const float* series, int start, const char* title, int count,
                          float minHalfRange) {
  const bool values = series != nullptr && sampleTime > 0.0f;
  auto rate = [&](int k) { return (series[k] - series[k - 1]) / sampleTime; };
  // The largest absolute value of the window, over the indices plotLine draws.
  float largest = 0.0f;
  if (values) {
    const int first = start > 1 ? start : 1;
    const int last = start + pointCount < count - 1 ? start + pointCount : count - 1;
    for (int k = first; k <= last; ++k) {
      const float v = std::fabs(rate(k));
      if (std::isfinite(v) && v > largest) largest = v;
    }
  }
  const float half = chartHalfRange(largest, minHalfRange);
  lastHalfRange = half;

  const float right = left + width;
  const ChartScaleLabels labels = chartScaleLabels(half);
  strokeText(left + 1.0f, baseline + 11.0f, title);
  strokeText(left + 1.0f, baseline + 10.5f - 2.0f, labels.top);
  strokeText(left + 1.0f, baseline - 10.0f + 0.5f, labels.bottom);
  char span[16];
  const float seconds = unitsPerSecond > 0.0f ? width / unitsPerSecond : 0.0f;
  std::snprintf(span, sizeof span, "%g s", static_cast<double>(seconds));
  strokeText(right - 6.0f, baseline + 11.0f, span);
  frameLines();
  if (values) plotLine(start, 1, count, rate, 10.0f / half);
}

void simplePlot::plotSpeed(const float* xs, const float* ys, const float* zs, int start,
                           const char* title, int count) {
  plotFrame(title);
  if (xs == nullptr || ys == nullptr || zs == nullptr || !(sampleTime > 0.0f)) return;
  plotLine(start, 1, count, [&](int k) {
    const float dx = xs[k] - xs[k - 1], dy = ys[k] - ys[k - 1], dz = zs[k] - zs[k - 1];
    return std::sqrt(dx * dx + dy * dy + dz * dz) / sampleTime;  // m/s
  });
}

void simplePlot::Plot2DdescAscent(const float axes[][3], const float* series, int from, int to,
                                  int count) {
  glColor3f(0.2f, 0.2f, 0.0f);
  glBegin(GL_LINES);
  hLine(10.0f, 30.0f, 20.0f);
  vLine(20.0f, 10.0f, 30.0f);
  glEnd();
  if (axes == nullptr || series == nullptr) return;
  // Each sample is compared with the one before it, so sample 0 has no point.
  if (from < 1) from = 1;
  if (to > count) to = count;
  glColor3f(1.0f, 0.6f, 0.0f);
  for (int a = from; a < to; ++a) {
    const float d = 10.0f * (series[a] - series[a - 1]);  // overlay units: 10 per m
    const float x = 10.0f * axes[a][2] + 20.0f, y = d + 20.0f;
    // A change that is not a number, or a mark off any finite place, is left out.
    if (!(std::fabs(d) > 4.0f) || !std::isfinite(x) || !std::isfinite(y)) continue;
    glRectf(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
  }
}
