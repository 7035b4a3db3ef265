// The shared test window (see GlTestEnv.h).
#include "GlTestEnv.h"

#include <GL/freeglut.h>

#include <cstdlib>

namespace {

// Zero means no window yet; only then does glTestWindow create one, and every later call reuses
// this id.
int windowId = 0;
int windowW = 0;
int windowH = 0;

void noDisplay() {}

// Lets freeglut handle pending window events (map, resize).
void pumpEvents() {
  // Runs five passes of freeglut's event processing without waiting for any particular event.
  for (int i = 0; i < 5; ++i) glutMainLoopEvent();
}

}  // namespace

bool glTestWindow(int w, int h) {
  if (windowId == 0) {
    const char* display = std::getenv("DISPLAY");
    // Returns before glutInit, so without a display freeglut is never initialised.
    if (display == nullptr || display[0] == '\0') return false;
    int argc = 1;
    char name[] = "tavrix_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    // Closing the window then returns control to the test program instead of ending the process.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(w, h);
    glutInitWindowPosition(0, 0);
    windowId = glutCreateWindow("test");
    glutDisplayFunc(noDisplay);
    windowW = w;
    windowH = h;
    pumpEvents();
  }
  glutSetWindow(windowId);
  // The size of the last creation or reshape is remembered, so the window is reshaped only when a
  // different size is asked for.
  if (w != windowW || h != windowH) {
    glutReshapeWindow(w, h);
    windowW = w;
    windowH = h;
    pumpEvents();
  }
  glViewport(0, 0, w, h);
  return true;
}

void glTestProjection(int w, int h) {
  // Height over width: 720 x 480 gives 0.667, so the frustum spans y ±66.7 against x ±100.
  const double aspect = static_cast<double>(h) / static_cast<double>(w);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-100.0, 100.0, -100.0 * aspect, 100.0 * aspect, 230.0, 5000.0);
  glScalef(1.5f, 1.5f, 1.5f);
  glTranslatef(0.0f, 0.0f, -300.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void glTestResetState() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_LINE_STIPPLE);
  glShadeModel(GL_SMOOTH);
  glLineWidth(1.0f);
  glPointSize(1.0f);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}
