#include "Slider.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr float kBoxWidth = 8.0f;      // overlay units, the cursor box
constexpr int kProfileTarget = 500;    // profile samples aimed at (at most about twice this)

}  // namespace

Slider::Slider(float px, float py, float w, float v, float min, float max, float h)
    : value(v), dragging(0), x(px), y(py), width(w), height(h), minValue(min), maxValue(max),
      enabled(true) {
  // The full width, not the cursor's travel: the first setValue corrects it.
  cursorPos = positionFor(v, width);
}

float Slider::positionFor(float v, float span) const {
  const float range = maxValue - minValue;
  if (range == 0.0f) return 0.0f;  // no defined position: stay at the left end
  return (v - minValue) / range * span;
}

float Slider::update(float px, float py, int type) {
  if (!enabled) return 0.0f;
  if (type == SLIDER_RELEASE) {
    dragging = 0;
    return value;
  }
  if (dragging) {
    const float travel = width - kBoxWidth;  // overlay units the box can move
    cursorPos = dragStartCursor + (px - dragStartX);
    if (cursorPos > travel) cursorPos = travel;
    if (cursorPos < 0.0f) cursorPos = 0.0f;
    if (maxValue == minValue) {
      // An empty range has one value and no place along the strip.
      cursorPos = 0.0f;
      value = minValue;
    } else {
      value = cursorPos / travel * (maxValue - minValue) + minValue;
    }
    return value;
  }
  // The grab area is the cursor box moved one unit to the left.
  const float b = x + cursorPos - 1.0f;
  if (px > b && px < b + kBoxWidth && py > y && py < y + height) {
    std::fprintf(stderr, "IN SL CURSOR \n");
    if (type == SLIDER_PRESS) {
      dragging = 1;
      dragStartX = px;
      dragStartCursor = cursorPos;
    }
  }
  return value;
}

void Slider::setValue(float v) {
  int side = 0;  // end the value was corrected to: -1 minValue, +1 maxValue
  if (maxValue >= minValue) {
    if (v < minValue) { v = minValue; side = -1; }
    if (v > maxValue) { v = maxValue; side = 1; }
  } else {  // reversed range: maxValue < minValue
    if (v > minValue) { v = minValue; side = -1; }
    if (v < maxValue) { v = maxValue; side = 1; }
  }
  // The scene sets the value at every frame: a value that stays outside the
  // range is reported once, when it leaves the range (or crosses to the other
  // end), not at every frame.
  if (side != 0 && side != reportedSide_)
    std::fprintf(stderr, "ERROR: Trying to set a slider value outside the defined range.\n");
  reportedSide_ = side;
  value = v;
  cursorPos = positionFor(v, width - kBoxWidth);
}

float Slider::getValue() {
  return value;
}

namespace {
// Step of incrementValue / decrementValue for a range of size r.
float stepFor(float r) {
  if (r <= 1.0f) return 0.01f;
  if (r <= 10.0f) return 0.1f;
  if (r <= 50.0f) return 0.5f;
  return 1.0f;
}
}  // namespace

float Slider::incrementValue() {
  setValue(value + stepFor(std::fabs(maxValue - minValue)));
  return value;
}

float Slider::decrementValue() {
  setValue(value - stepFor(std::fabs(maxValue - minValue)));
  return value;
}

int Slider::profileStep(int n) {
  return n > kProfileTarget ? n / kProfileTarget : 1;
}

float Slider::profileX(int i, int n) const {
  return x + 4.0f + static_cast<float>(i) * (width - kBoxWidth) / static_cast<float>(n);
}

float Slider::profileY(float v, float max) const {
  if (max == 0.0f) return y + height;
  return y + height * (1.0f - v / max);
}

void Slider::draw(float* series, float max, int n) {
  if (!enabled) return;

  glColor4f(0.7f, 0.8f, 0.8f, 0.2f);
  glBegin(GL_QUADS);
  glVertex2f(x, y);
  glVertex2f(x + width, y);
  glVertex2f(x + width, y + height);
  glVertex2f(x, y + height);
  glEnd();

  if (series != nullptr && n > 0) {
    const int step = profileStep(n);
    glColor3f(0.4f, 0.4f, 0.4f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; i += step) glVertex2f(profileX(i, n), profileY(series[i], max));
    glEnd();
  }

  const float left = x + cursorPos;
  glColor4f(0.5f, 0.7f, 0.8f, 0.3f);
  glBegin(GL_QUADS);
  glVertex2f(left, y);
  glVertex2f(left + kBoxWidth, y);
  glVertex2f(left + kBoxWidth, y + height);
  glVertex2f(left, y + height);
  glEnd();

  glColor4f(1.0f, 0.4f, 0.4f, 0.4f);
  glBegin(GL_QUADS);
  glVertex2f(left + 3.68f, y);
  glVertex2f(left + 4.32f, y);
  glVertex2f(left + 4.32f, y + height);
  glVertex2f(left + 3.68f, y + height);
  glEnd();
}

void Slider::highlightCursor() {
  const float left = x + cursorPos;
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glVertex2f(left + 1.0f, y);
  glVertex2f(left + 2.0f, y);
  glVertex2f(left + 2.0f, y + 3.0f);
  glVertex2f(left + 1.0f, y + 3.0f);
  glVertex2f(left + 1.0f, y + 2.0f);
  glVertex2f(left + 7.0f, y + 2.0f);
  glVertex2f(left + 7.0f, y + 3.0f);
  glVertex2f(left + 1.0f, y + 3.0f);
  glEnd();
}
