#include "ToggleButton.h"

#include <GL/freeglut.h>

#include <cstring>

namespace {

// A copy of text that lives as long as its button (an empty one for null).
char* copyLabel(const char* text) {
  if (text == nullptr) text = "";
  const std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Lit colour by colour type; `soft` is the component the mixed colours use
// (0.2 for the two-label form, 0.4 for the one-label form).
void pickColour(int colourType, float soft, float out[3]) {
  float r = soft, g = soft, b = soft;  // grey: type 6 and any other
  switch (colourType) {
    case 1: r = 1.0f; g = soft; b = soft; break;
    case 2: r = soft; g = 1.0f; b = soft; break;
    case 3: r = 1.0f; g = 1.0f; b = 0.0f; break;
    case 4: r = soft; g = soft; b = 1.0f; break;
    default: break;
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

}  // namespace

Toggle::~Toggle() {
  delete[] onLabel;
  delete[] offLabel;
}

Toggle::Toggle(float px, float py, float w, float h, int colourType, const char* on,
               const char* off)
    : x(px), y(py), boxLeft(px), boxRight(px + w), boxBottom(py), boxTop(py + h), width(w),
      height(h), onLabel(copyLabel(on)), offLabel(copyLabel(off)) {
  pickColour(colourType, 0.2f, onColour);
}

Toggle::Toggle(float px, float py, float w, float h, int colourType, const char* label)
    : x(px), y(py), boxLeft(px), boxRight(px + w), boxBottom(py), boxTop(py + h), width(w),
      height(h), onLabel(copyLabel(label)), offLabel(copyLabel(label)) {
  pickColour(colourType, 0.4f, onColour);
}

void Toggle::Draw() {
  // Box: lit in its colour, unlit as a faint grey over the scene.
  if (state) {
    glColor4f(onColour[0], onColour[1], onColour[2], 1.0f);
  } else {
    glColor4f(0.2f, 0.2f, 0.2f, 0.3f);
  }
  glBegin(GL_QUADS);
  glVertex2f(boxLeft, boxBottom);
  glVertex2f(boxRight, boxBottom);
  glVertex2f(boxRight, boxTop);
  glVertex2f(boxLeft, boxTop);
  glEnd();

  glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
  glLineWidth(3.0f);
  glBegin(GL_LINE_STRIP);
  glVertex2f(boxLeft, boxBottom);
  glVertex2f(boxLeft, boxTop);
  glVertex2f(boxRight, boxTop);
  glVertex2f(boxRight, boxBottom);
  glVertex2f(boxLeft, boxBottom);
  glEnd();

  glLineWidth(2.0f);
  glColor3f(1.0f, 1.0f, 1.0f);
  glPushMatrix();
  glTranslatef(boxLeft + 1.2f, boxBottom + 1.5f, 0.0f);
  glScalef(0.025f, 0.025f, 1.0f);  // stroke font units (about 120 per glyph) to overlay units
  for (const char* c = state ? onLabel : offLabel; *c != '\0'; ++c)
    glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
}

bool Toggle::pick2D(float px, float py) {
  return px >= boxLeft && px <= boxRight && py >= boxBottom && py <= boxTop;
}

bool Toggle::ChangeState() {
  state = !state;
  return state;
}

void Toggle::setState(bool s) {
  state = s;
}

void Toggle::setColor(float r, float g, float b) {
  onColour[0] = r;
  onColour[1] = g;
  onColour[2] = b;
}
