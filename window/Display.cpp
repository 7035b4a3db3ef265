// The stateless drawing helper.
#include "Display.h"

#include <GL/gl.h>

Display::Display() {}

void Display::draw(bool) {
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  // The source colour is weighted by its alpha and the destination by one minus it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  // The push and pop leave the matrix stack as it was.
  glPushMatrix();
  glPopMatrix();
}

void Display::interaction(float, float, int) {}
