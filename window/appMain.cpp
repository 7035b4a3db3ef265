#include "appMain.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "AppState.h"
#include "GLUTWindow.h"
#include "PanelMaster.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "appRules.h"
#include "inputCallbacks.h"
#include "overlayCodes.h"
#include "panelUI.h"
#include "saveTiff.h"
#include "screenGUI.h"
#include "windowGone.h"

AppState app;

namespace {

// Overlay space: x 0 ... 160 from the left edge, y 0 ... 120 from the bottom.
constexpr float kOverlayWidth = 160.0f;
constexpr float kOverlayHeight = 120.0f;

// Adapters from the batch procedures' operations to the central object.
Session* asPath(void* ctx) {
  return static_cast<Session*>(ctx);
}
int batchCalcSpeedSound(void* ctx) {
  return asPath(ctx)->calcSpeedSound();
}
int batchAdvance(void* ctx, int k) {
  return asPath(ctx)->advance(k);
}
void batchDrawFrame(void*) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  draw(DRAW_FULL);
  glutSwapBuffers();
}
void batchCloseCalibFile(void* ctx) {
  asPath(ctx)->closeCalibFile();
}
bool batchUpdateTrackSpeed(void* ctx) {
  return asPath(ctx)->updateTrackSpeed();
}
void batchSaveSpdFromSound(void* ctx) {
  asPath(ctx)->saveSpdFromSound();
}
int batchGetLunge(void* ctx) {
  return asPath(ctx)->getLunge();
}

void idleRunUpdate(void* ctx) {
  asPath(ctx)->Update();
}

}  // namespace

void loadProjection(const ViewProjection& p) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(p.left, p.right, p.bottom, p.top, p.nearPlane, p.farPlane);
  glScalef(p.preScale, p.preScale, p.preScale);
  glTranslatef(0.0f, 0.0f, p.translateZ);
  glScalef(p.zoom, p.zoom, p.zoom);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// ---- start-up ----

void resetAppState() {
  app.pictures.nextFrame = 1;
  BatchState& batch = app.batch;
  batch.speedFromSound = false;
  batch.findingLunges = false;
  batch.calibSound = false;
  batch.lungeSampleCount = 0;
  batch.calibCount = 0;
  app.window = WindowSize();

  app.settings = new SessionSettings;
  app.view = ViewSettings();
  app.scene = new Scene;
  app.hold.buttonHeld = true;
  app.camera.azim = 0.0f;
  app.camera.elev = -75.0f;
  app.view.viewScale = 1.0f;
}

void initWindowSystem(int* argc, char** argv) {
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
}

void openMainWindow() {
  // What the view shows of the data set, before the first frame.
  openOn(app.view, app.settings->contents);
  app.mainWindow = new GLUTWindow(kMainWindowTitle, 10, 20, app.window.width, app.window.height);
  app.overlay = new screenGUI(app.settings, &app.view, kOverlayWidth, kOverlayHeight);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  // Lasts until the window reports its size (the first reshape).
  loadProjection(startupProjection());

  glutCreateMenu(middlemenu);
  glutAddMenuEntry("Optimize", 1);
  glutAddMenuEntry("Print WTK", 2);
  glutAttachMenu(GLUT_RIGHT_BUTTON);

  glutSpecialFunc(getArrowKeys);
  glutWindowStatusFunc(mainWindowStatus);
  GLUTWindow* w = app.mainWindow;
  w->glutDisplayFunc(redraw);
  w->glutMotionFunc(motion);
  w->glutMouseFunc(mousebutton);
  w->glutKeyboardFunc(handleKey);
  w->glutReshapeFunc(aspect);

  app.scene->setLighting(*app.session);  // lights are placed under the identity model-view
}

void mainWindowStatus(int state) {
  // The main window is unmapped when it is iconified and also when it is
  // destroyed from outside; a resting frame loop would not draw again to find
  // out which (drawing into a destroyed window ends the run through the X
  // error handler), so ask the server.
  if (state == GLUT_HIDDEN) endIfCurrentWindowGone();
}

void enterMainLoop() {
  // The control panel takes over from here: it builds its window beside the
  // main window, hands myGlutIdle to the windowing library and enters the loop.
  app.panelBuilder = new panelUI;
  app.panelBuilder->setupUI(app.mainWindow->windowId, app.settings, &app.view, app.session);
}

// ---- projection ----

void changeScale(float f) {
  app.view.viewScale = zoomedScale(app.view.viewScale, f);
  loadProjection(frustumFor(app.window.aspect, app.view.viewScale));
}

void aspect(int w, int h) {
  app.window.width = w;
  app.window.height = h;
  app.window.aspect = static_cast<float>(h) / static_cast<float>(w);
  glViewport(0, 0, w, h);
  changeScale(1.0f);
  followWindowSize(w, h);  // the movie writer and the size after recording
  PanelMaster::wake();
}

void reshape(int w, int h) {
  app.window.width = w;
  app.window.height = h;
  glViewport(0, 0, w, h);
}

// ---- callbacks ----

void myGlutIdle() {
  const int mainId = app.mainWindow->windowId;
  if (glutGetWindow() != mainId) glutSetWindow(mainId);
  glutPostRedisplay();
  idleUpdate(app.settings, idleRunUpdate, app.session);
}

bool frameLoopMoving() {
  FrameLoopState s;
  s.playing = app.view.playing;
  s.buttonHeld = app.hold.buttonHeld;
  s.overlayControl = app.hold.control;
  s.calibSound = app.batch.calibSound;
  s.speedFromSound = app.batch.speedFromSound;
  s.findingLunges = app.batch.findingLunges;
  s.soundPlaying = app.session != nullptr && app.session->soundPlaying();
  s.recording = app.pictures.recording;
  s.updateRequested = app.settings->requests.updateRequested;
  return sceneMoves(s);
}

void draw(int mode) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glRotatef(app.camera.elev, 1.0f, 0.0f, 0.0f);
  glRotatef(app.camera.azim, 0.0f, 0.0f, 1.0f);
  app.scene->draw(*app.session, app.view);  // the scene; also advances playback
  glPopMatrix();

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  if (mode == DRAW_QUARTER_INFO) {
    // The bottom-right quarter of the overlay fills the window.
    glOrtho(kOverlayWidth / 2, kOverlayWidth, 0.0, kOverlayHeight / 2, -2.0, 2.0);
  } else {
    glOrtho(0.0, kOverlayWidth, 0.0, kOverlayHeight, -2.0, 2.0);
  }
  glMatrixMode(GL_MODELVIEW);
  if (mode != DRAW_NO_INFO && app.session != nullptr)
    app.scene->drawScreenInfo(*app.session, app.view);
  if (app.overlay != nullptr) app.overlay->Draw();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void redraw() {
  app.framesDrawn += 1;
  draw(DRAW_FULL);
  Pictures& pictures = app.pictures;
  if (pictures.recording) {
    glReadBuffer(GL_BACK);
    // A number another program recording in the same folder took is passed
    // over: the next frame follows the one just written.
    if (pictures.writer != nullptr) pictures.nextFrame = pictures.writer->saveFrame(pictures.nextFrame);
    pictures.nextFrame += 1;
  }
  glutSwapBuffers();

  BatchOps ops;
  ops.ctx = app.session;
  ops.calcSpeedSound = batchCalcSpeedSound;
  ops.advance = batchAdvance;
  ops.drawFrame = batchDrawFrame;
  ops.closeCalibFile = batchCloseCalibFile;
  ops.updateTrackSpeed = batchUpdateTrackSpeed;
  ops.saveSpdFromSound = batchSaveSpdFromSound;
  ops.getLunge = batchGetLunge;
  runBatchLoops(app.batch, ops, stderr);

  OverlayHold& hold = app.hold;
  const DragCall call = heldDragStep(hold.control, hold.buttonHeld, app.view.playing, hold.speed,
                                     &hold.collectedSteps, hold.zoom, hold.rotation);
  Session* session = app.session;
  switch (call.kind) {
    case DRAG_ROTATE_TAG:
      session->rotateTag(call.value);
      break;
    case DRAG_PLAY_RATE:
      session->changePlayRate(call.value);
      break;
    case DRAG_ADVANCE:
      app.batch.lastAdvance = session->advance(call.steps);
      break;
    case DRAG_CHANGE_SCALE:
      changeScale(call.value);
      break;
    case DRAG_NONE:
      break;
  }
  // A hold of the rotate arrows is one change of the tag azimuth: its value
  // is printed once, when the hold ends.
  if (call.kind != DRAG_ROTATE_TAG) session->reportTagAzimuth("rotate");
}

void middlemenu(int entry) {
  PanelMaster::wake();
  if (entry == 1) {
    app.session->Optimize();
  } else if (entry == 2) {
    app.session->PrintWTK(1, "out.wtk");  // does nothing
  }
}

void getArrowKeys(int key, int, int) {
  PanelMaster::wake();
  if (key == GLUT_KEY_LEFT) {
    app.session->changePlayRate(0.88f);
  } else if (key == GLUT_KEY_RIGHT) {
    app.session->changePlayRate(1.21f);
  }
}
