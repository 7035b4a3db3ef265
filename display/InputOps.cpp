/*
 * Builds the operation table that the input handlers call. Each entry is a capture-less lambda
 * forwarding to gWhalePath, a seam function, the request table or GLUT, and inputOps is filled
 * once during static initialization. Because gWhalePath and mainWindow are read only when an
 * operation runs, they need to be set before the first input is handled, not before this table is
 * built.
 */
#include "InputOps.h"

#include <GL/freeglut.h>

#include "GLUTWindow.h"
#include "RequestOps.h"
#include "appMain.h"
#include "frameSeams.h"
#include "stillCapture.h"
#include "whalePath.h"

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

  ops.applySpeedFromSound = [] { seamApplySpeedFromSound(gWhalePath); };
  ops.openCalibFile = [](const char* name) { seamOpenCalibFile(gWhalePath, name); };
  ops.closeCalibFile = [] { seamCloseCalibFile(gWhalePath); };
  ops.updateSpect = [] { seamUpdateSpect(gWhalePath); };

  // The sample-file writers are reached through the request table, which
  // holds their real operations as they are written.
  ops.saveTrackSection = [] { requestOps.saveTrackSection(*gWhalePath); };
  ops.setMaxDepth = [] { requestOps.setMaxDepth(*gWhalePath); };
  ops.saveKeyPoints = [] { requestOps.saveKeyPoints(*gWhalePath); };

  // These are plain functions, assigned directly.
  ops.changeScale = changeScale;
  ops.saveHiResFrame = saveHiResFrame;

  // Key v acts on the main window; inside the keyboard callback it is the
  // current window already.
  ops.fullScreen = [] {
    // The window is switched only when the current one is another.
    if (mainWindow != nullptr && glutGetWindow() != mainWindow->windowId)
      glutSetWindow(mainWindow->windowId);
    glutFullScreen();
  };
  // Gives the size of the current GLUT window.
  ops.windowWidth = [] { return glutGet(GLUT_WINDOW_WIDTH); };
  ops.windowHeight = [] { return glutGet(GLUT_WINDOW_HEIGHT); };
  ops.reshapeWindow = [](int w, int h) {
    if (mainWindow != nullptr) {
      mainWindow->glutReshapeWindow(w, h);  // keeps the wrapper's size in step
    } else {
      glutReshapeWindow(w, h);
    }
  };
  return ops;
}

// Runs during dynamic initialization; requestOps and the other globals are used only inside the
// lambdas, so their own initialization order does not matter here.
InputOps inputOps = defaultInputOps();
