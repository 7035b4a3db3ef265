#include "GLUTSubWindow.h"

#include <GL/freeglut.h>

namespace {
// Makes a window current for the lifetime of the object and then makes the
// window that was current before (if any) current again.
class CurrentWindowScope {
 public:
  explicit CurrentWindowScope(int windowId) : previous_(::glutGetWindow()) {
    if (windowId != 0 && windowId != previous_) ::glutSetWindow(windowId);
  }
  ~CurrentWindowScope() {
    // 0 means no window was current; the library refuses to select window 0.
    if (previous_ != 0 && ::glutGetWindow() != previous_) ::glutSetWindow(previous_);
  }
  CurrentWindowScope(const CurrentWindowScope&) = delete;
  CurrentWindowScope& operator=(const CurrentWindowScope&) = delete;

 private:
  int previous_ = 0;
};
}  // namespace

GLUTSubWindow::~GLUTSubWindow() {
  if (windowId != 0) ::glutDestroyWindow(windowId);
}

void GLUTSubWindow::glutPositionWindow(int newX, int newY) {
  x = newX;
  y = newY;
  CurrentWindowScope scope(windowId);
  ::glutPositionWindow(x, y);
}

void GLUTSubWindow::glutReshapeWindow(int newW, int newH) {
  w = newW;
  h = newH;
  CurrentWindowScope scope(windowId);
  ::glutReshapeWindow(w, h);
}

void GLUTSubWindow::glutDisplayFunc(void (*callback)()) {
  CurrentWindowScope scope(windowId);
  ::glutDisplayFunc(callback);
}

void GLUTSubWindow::glutReshapeFunc(void (*callback)(int, int)) {
  CurrentWindowScope scope(windowId);
  ::glutReshapeFunc(callback);
}

void GLUTSubWindow::glutKeyboardFunc(void (*callback)(unsigned char, int, int)) {
  CurrentWindowScope scope(windowId);
  ::glutKeyboardFunc(callback);
}

void GLUTSubWindow::glutMouseFunc(void (*callback)(int, int, int, int)) {
  CurrentWindowScope scope(windowId);
  ::glutMouseFunc(callback);
}

void GLUTSubWindow::glutMotionFunc(void (*callback)(int, int)) {
  CurrentWindowScope scope(windowId);
  ::glutMotionFunc(callback);
}
