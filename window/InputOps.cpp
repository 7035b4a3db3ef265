#include "InputOps.h"

#include <GL/freeglut.h>

#include "GLUTWindow.h"
#include "RequestOps.h"
#include "appMain.h"
#include "saveTiff.h"
#include "stillCapture.h"
#include "Session.h"

InputOps defaultInputOps() {
  InputOps ops;
  ops.tabbing = [](int k) { gWhalePath->tabbing(k); };
  ops.tabset = [](bool flag) { gWhalePath->tabset(flag); };
  ops.advance = [](int k) { return gWhalePath->advance(k); };
  ops.clipEnd = [] { gWhalePath->clipEnd(); };
  ops.volume = [](float step) { gWhalePath->volume(step); };
  ops.printWTK = [](int step, const char* name) { gWhalePath->PrintWTK(step, name); };
  ops.printWTKsection = [](float t) { gWhalePath->PrintWTKsection(t); };
  ops.handleSlider = [](float fx, float fy, int type) { gWhalePath->handleSlider(fx, fy, type); };

  ops.setTagAzim = [] { gWhalePath->setTagAzim(); };
  ops.adjustForward = [] { gWhalePath->adjustForward(); };
  ops.undoLastAdjustment = [] { gWhalePath->undoLastAdjustment(); };
  ops.fitToFixes = [] { gWhalePath->fit_197a(); };
  ops.writeGeorefPoint = [] { gWhalePath->writeGeorefPoint(); };
  ops.writeGeorefPoints = [] { gWhalePath->writeGeorefPoints(); };
  ops.printGeoLatLon = [](float step) { gWhalePath->printGeoLatLon(step); };

  ops.applySpeedFromSound = [] { gWhalePath->applySpeedFromSound(); };
  ops.openCalibFile = [](const char* name) { return gWhalePath->openCalibFile(name); };
  ops.closeCalibFile = [] { gWhalePath->closeCalibFile(); };
  ops.soundProceduresReady = [] { return gWhalePath->soundProceduresReady(); };
  ops.updateSpect = [] {
    if (gWhalePath != nullptr) gWhalePath->updateSpect();
  };

  // The sample-file writers are reached through the request table, which
  // holds their real operations as they are written.
  ops.saveTrackSection = [] { requestOps.saveTrackSection(*gWhalePath); };
  ops.setMaxDepth = [] { requestOps.setMaxDepth(*gWhalePath); };
  ops.saveKeyPoints = [] { return requestOps.saveKeyPoints(*gWhalePath); };

  ops.changeScale = changeScale;
  ops.saveHiResFrame = saveHiResFrame;
  ops.prepareMovieFolder = saveTiff::prepareMovieFolder;

  // Key v acts on the main window: its requests are held and made from a
  // timer (see holdMainWindowRequest).
  ops.fullScreen = [] { holdMainWindowRequest(MAIN_WINDOW_FULL_SCREEN, 0, 0); };
  ops.windowWidth = [] { return glutGet(GLUT_WINDOW_WIDTH); };
  ops.windowHeight = [] { return glutGet(GLUT_WINDOW_HEIGHT); };
  ops.reshapeWindow = [](int w, int h) { holdMainWindowRequest(MAIN_WINDOW_SIZE, w, h); };
  return ops;
}

InputOps inputOps = defaultInputOps();

// ---- held requests on the main window ----

namespace {

MainWindowRequest heldRequest = MAIN_WINDOW_NO_REQUEST;
int heldWidth = 0;  // pixels, of a held size request
int heldHeight = 0;
bool timerSet = false;

}  // namespace

MainWindowCalls defaultMainWindowCalls() {
  MainWindowCalls calls;
  calls.fullScreen = [] { glutFullScreen(); };
  calls.reshape = [](int w, int h) {
    if (mainWindow != nullptr) {
      mainWindow->glutReshapeWindow(w, h);  // keeps the wrapper's size in step
    } else {
      glutReshapeWindow(w, h);
    }
  };
  return calls;
}

MainWindowCalls mainWindowCalls = defaultMainWindowCalls();

void holdMainWindowRequest(MainWindowRequest r, int w, int h) {
  heldRequest = r;
  heldWidth = w;
  heldHeight = h;
  if (!timerSet) {
    timerSet = true;
    glutTimerFunc(0, makeHeldMainWindowRequest, 0);
  }
}

MainWindowRequest heldMainWindowRequest() {
  return heldRequest;
}

void makeHeldMainWindowRequest(int) {
  timerSet = false;
  const MainWindowRequest r = heldRequest;
  heldRequest = MAIN_WINDOW_NO_REQUEST;
  if (mainWindow == nullptr || r == MAIN_WINDOW_NO_REQUEST) return;
  // Left current: the library's work on the windows follows the timers.
  glutSetWindow(mainWindow->windowId);
  if (r == MAIN_WINDOW_FULL_SCREEN) {
    mainWindowCalls.fullScreen();
  } else {
    mainWindowCalls.reshape(heldWidth, heldHeight);
  }
}
