// A top-level window of the windowing library with its title.
#pragma once

#include "GLUTSubWindow.h"

class GLUTWindow : public GLUTSubWindow {
 public:
  // Creates a top-level window titled title (it becomes the current window),
  // moves it to (x, y) and sizes it to w x h pixels.
  GLUTWindow(const char* title, int x, int y, int w, int h);
  // Frees both title copies, then the base destroys the window.
  ~GLUTWindow() override;

  char* title = nullptr;   // copy of the title
  char* title2 = nullptr;  // second copy of the title
};
