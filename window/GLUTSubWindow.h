// Thin wrapper of one window of the windowing library (freeglut).
//
// Every operation makes this window current for the call and afterwards makes
// the previously current window current again, so callers never lose track of
// which window their GL calls go to.
#pragma once

class GLUTSubWindow {
 public:
  GLUTSubWindow() = default;
  GLUTSubWindow(const GLUTSubWindow&) = delete;
  GLUTSubWindow& operator=(const GLUTSubWindow&) = delete;
  // Destroys the library window windowId (when one was made).
  virtual ~GLUTSubWindow();

  // Stores x, y (pixels, screen position) and moves the window there.
  void glutPositionWindow(int x, int y);
  // Stores w, h (pixels) and resizes the window.
  void glutReshapeWindow(int w, int h);
  // Register a callback for this window.
  void glutDisplayFunc(void (*callback)());
  void glutReshapeFunc(void (*callback)(int w, int h));
  void glutKeyboardFunc(void (*callback)(unsigned char key, int x, int y));
  void glutMouseFunc(void (*callback)(int button, int state, int x, int y));
  void glutMotionFunc(void (*callback)(int x, int y));

  int windowId = 0;  // the library's window number; 0 = no window
  int x = 0;         // pixels, screen position of the window
  int y = 0;
  int w = 0;  // pixels, size of the window
  int h = 0;
};
