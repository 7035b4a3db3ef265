/*
 * Builds the table of real input operations and holds the main window's size and full-screen
 * requests for a zero-delay timer. Each entry is a lambda that forwards to app.session, app.scene,
 * the request table or a function of the entry point. holdMainWindowRequest keeps only the latest
 * request and sets at most one timer. makeHeldMainWindowRequest clears the timer flag and the held
 * request before it acts. The library calls it makes go through mainWindowCalls, which tests can
 * replace.
 */
#include "InputOps.h"

#include <GL/freeglut.h>

#include "AppState.h"
#include "GLUTWindow.h"
#include "RequestOps.h"
#include "Scene.h"
#include "Session.h"
#include "appMain.h"
#include "saveTiff.h"
#include "stillCapture.h"

namespace {

// These lambdas capture nothing, so they convert to the plain function pointers the table holds;
// they read app only when called, so app.session must be set by then.
CursorOps defaultCursorOps() {
  CursorOps ops;
  ops.tabbing = [](int k) { app.session->tabbing(k); };
  ops.tabset = [](bool flag) { app.session->tabset(flag); };
  // The session's result is passed back unchanged, including -1 past the end.
  ops.advance = [](int k) { return app.session->advance(k); };
  ops.clipEnd = [] { app.session->clipEnd(); };
  ops.volume = [](float step) { app.session->volume(step); };
  ops.printWTK = [](int step, const char* name) { app.session->PrintWTK(step, name); };
  ops.printWTKsection = [](float t) { app.session->PrintWTKsection(t); };
  // The session is passed by reference, so both app.scene and app.session must be set when the
  // slider is used.
  ops.handleSlider = [](float fx, float fy, int type) {
    app.scene->handleSlider(*app.session, fx, fy, type);
  };
  ops.moveCursorTo = [](int sample) { app.session->moveCursorTo(sample); };
  return ops;
}

GeorefOps defaultGeorefOps() {
  GeorefOps ops;
  ops.setTagAzim = [] { app.session->setTagAzim(); };
  ops.adjustForward = [] { app.session->adjustForward(); };
  ops.undoLastAdjustment = [] { app.session->undoLastAdjustment(); };
  ops.fitToFixes = [] { app.session->fit_197a(); };
  ops.writeGeorefPoint = [] { app.session->writeGeorefPoint(); };
  ops.writeGeorefPoints = [] { app.session->writeGeorefPoints(); };
  ops.printGeoLatLon = [](float step) { app.session->printGeoLatLon(step); };
  ops.nextSuggestion = [] { app.session->nextSuggestion(); };
  ops.calibrateOnSuggested = [] { app.session->calibrateOnSuggested(); };
  return ops;
}

SoundOps defaultSoundOps() {
  SoundOps ops;
  ops.applySpeedFromSound = [] { app.session->applySpeedFromSound(); };
  ops.openCalibFile = [](const char* name) { return app.session->openCalibFile(name); };
  ops.closeCalibFile = [] { app.session->closeCalibFile(); };
  ops.soundProceduresReady = [] { return app.session->soundProceduresReady(); };
  // This is the only entry in these groups that checks for a missing session; the others
  // dereference app.session directly.
  ops.updateSpect = [] {
    if (app.session != nullptr) app.session->updateSpect();
  };
  return ops;
}

// The sample-file writers are reached through the request table, which holds
// their real operations as they are written.
SampleFileOps defaultSampleFileOps() {
  SampleFileOps ops;
  ops.saveTrackSection = [] { requestOps.saveTrackSection(*app.session); };
  ops.setMaxDepth = [] { requestOps.setMaxDepth(*app.session); };
  ops.saveKeyPoints = [] { return requestOps.saveKeyPoints(*app.session); };
  return ops;
}

PictureOps defaultPictureOps() {
  PictureOps ops;
  // Plain functions are stored directly, without a forwarding lambda.
  ops.changeScale = changeScale;
  ops.saveHiResFrame = saveHiResFrame;
  ops.prepareMovieFolder = saveTiff::prepareMovieFolder;
  return ops;
}

// Key v acts on the main window: its requests are held and made from a timer
// (see holdMainWindowRequest).
WindowOps defaultWindowOps() {
  WindowOps ops;
  ops.fullScreen = [] { holdMainWindowRequest(MAIN_WINDOW_FULL_SCREEN, 0, 0); };
  ops.windowWidth = [] { return glutGet(GLUT_WINDOW_WIDTH); };
  ops.windowHeight = [] { return glutGet(GLUT_WINDOW_HEIGHT); };
  ops.reshapeWindow = [](int w, int h) { holdMainWindowRequest(MAIN_WINDOW_SIZE, w, h); };
  return ops;
}

}  // namespace

InputOps defaultInputOps() {
  InputOps ops;
  ops.cursor = defaultCursorOps();
  ops.georef = defaultGeorefOps();
  ops.sound = defaultSoundOps();
  ops.sampleFile = defaultSampleFileOps();
  ops.pictures = defaultPictureOps();
  ops.window = defaultWindowOps();
  return ops;
}

// This is set during static initialisation, before app is filled in, which is harmless because no
// entry touches app until it is called.
InputOps inputOps = defaultInputOps();

// ---- held requests on the main window ----

namespace {

// This is file-local state shared by holdMainWindowRequest and the timer callback.
MainWindowRequest heldRequest = MAIN_WINDOW_NO_REQUEST;
int heldWidth = 0;  // pixels, of a held size request
int heldHeight = 0;
// While this is true a timer is pending, so later requests only overwrite the held one.
bool timerSet = false;

}  // namespace

MainWindowCalls defaultMainWindowCalls() {
  MainWindowCalls calls;
  calls.fullScreen = [] { glutFullScreen(); };
  // Going through the wrapper keeps its stored w and h in step with the window.
  calls.reshape = [](int w, int h) {
    if (app.mainWindow != nullptr) {
      app.mainWindow->glutReshapeWindow(w, h);  // keeps the wrapper's size in step
    } else {
      glutReshapeWindow(w, h);
    }
  };
  return calls;
}

MainWindowCalls mainWindowCalls = defaultMainWindowCalls();

// For example, a full-screen request and then a 900 x 500 request in the same pass leave only the
// 900 x 500 request, which the single timer makes.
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
  // The flag is cleared first, so a request held from inside the calls below sets a fresh timer.
  timerSet = false;
  const MainWindowRequest r = heldRequest;
  // The request is cleared before the checks, so one that is dropped for lack of a main window is
  // never retried.
  heldRequest = MAIN_WINDOW_NO_REQUEST;
  if (app.mainWindow == nullptr || r == MAIN_WINDOW_NO_REQUEST) return;
  // Left current: the library's work on the windows follows the timers.
  glutSetWindow(app.mainWindow->windowId);
  if (r == MAIN_WINDOW_FULL_SCREEN) {
    mainWindowCalls.fullScreen();
  } else {
    // heldWidth and heldHeight are meaningful only for MAIN_WINDOW_SIZE, the only other request
    // that reaches here.
    mainWindowCalls.reshape(heldWidth, heldHeight);
  }
}
