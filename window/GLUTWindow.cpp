/*
 * Creates a top-level library window, then places and sizes it through the base wrapper. It keeps
 * two heap copies of the title, which the destructor frees.
 */
#include "GLUTWindow.h"

#include <GL/freeglut.h>

#include <cstring>

namespace {
char* copyText(const char* text) {
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}
}  // namespace

GLUTWindow::GLUTWindow(const char* titleText, int newX, int newY, int newW, int newH) {
  windowId = ::glutCreateWindow(titleText);  // the new window is now current
  // The new window is already current, so the wrapper's scope neither selects nor restores a
  // window.
  glutPositionWindow(newX, newY);
  glutReshapeWindow(newW, newH);
  title = copyText(titleText);
  title2 = copyText(titleText);
}

GLUTWindow::~GLUTWindow() {
  delete[] title;
  delete[] title2;
}
