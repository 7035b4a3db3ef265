// A drawing helper with no state. No part of the program creates one.
// (Never include the X11 headers where this class is used: X11 names a type
// Display as well.)
#pragma once

class Display {
 public:
  Display();
  // Line smoothing (GL_NICEST) and alpha blending on; an empty matrix push/pop.
  void draw(bool);
  // Does nothing.
  void interaction(float, float, int);
};
