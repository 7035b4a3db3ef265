// Circle points and their drawing as a fan or a loop.
#include "Circ.h"

#include <GL/gl.h>

#include <cmath>

#include "constants.h"

// One element at least is allocated, so x and y are never null; with n of 0, count is 0 and
// nothing is drawn.
Circ::Circ(float d, int n) {
  if (n < 0) n = 0;
  x = new float[n > 0 ? n : 1]();
  y = new float[n > 0 ? n : 1]();
  count = static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    // Points run counter-clockwise from the +x axis: n = 4 and d = 2 give (1, 0), (0, 1), (-1, 0),
    // (0, -1).
    const float theta = static_cast<float>(i) * static_cast<float>(2.0 * kPi) /
                        static_cast<float>(n);  // radians
    x[i] = std::cos(theta) * d / 2.0f;
    y[i] = std::sin(theta) * d / 2.0f;
  }
}

Circ::~Circ() {
  delete[] x;
  delete[] y;
}

void Circ::Filled(float s) {
  glScalef(s, s, s);
  Filled();
}

void Circ::Filled() {
  const int n = static_cast<int>(count);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(0.0f, 0.0f);
  for (int i = 0; i < n; ++i) glVertex2f(x[i], y[i]);
  // Repeating the first point closes the last wedge of the fan.
  if (n > 0) glVertex2f(x[0], y[0]);
  glEnd();
}

void Circ::Outline() {
  const int n = static_cast<int>(count);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; ++i) glVertex2f(x[i], y[i]);
  glEnd();
}
