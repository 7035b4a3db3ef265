#include "appMain.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "GLUTWindow.h"
#include "SessionSettings.h"
#include "PanelMaster.h"
#include "appRules.h"
#include "inputCallbacks.h"
#include "overlayCodes.h"
#include "panelUI.h"
#include "saveTiff.h"
#include "screenGUI.h"
#include "Session.h"

int winWidth = 720;
int winHeight = 480;
float winAspect = 480.0f / 720.0f;
saveTiff* pic = nullptr;
bool recording = false;
GLUTWindow* mainWindow = nullptr;
SessionSettings* guiStruct = nullptr;
screenGUI* screenButtons = nullptr;
Session* gWhalePath = nullptr;
panelUI* panel = nullptr;
float scale = 1.0f;
float azim = 0.0f;
float elev = -75.0f;
float startAzim = 0.0f;
float startElev = 0.0f;
int bstartX = 0;
int bstartY = 0;
bool moving = true;
bool calibSound = false;
int calibCount = 0;
bool findingLunges = false;
bool speedFromSound = false;
int lungeSampleCount = 0;
float Dt = 0.0f;
float sumDt = 0.0f;
float Sc = 0.0f;
float Rot = 0.0f;
int OP = OVERLAY_NONE;
int tp = 0;
int frameCount = 1;
long framesDrawn = 0;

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

void resetAppGlobals() {
  frameCount = 1;
  speedFromSound = false;
  findingLunges = false;
  calibSound = false;
  lungeSampleCount = 0;
  calibCount = 0;
  winWidth = 720;
  winHeight = 480;
  winAspect = static_cast<float>(winHeight) / static_cast<float>(winWidth);

  guiStruct = new SessionSettings;
  moving = true;
  azim = 0.0f;
  elev = -75.0f;
  scale = 1.0f;
  guiStruct->view.viewScale = scale;
}

void initWindowSystem(int* argc, char** argv) {
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
}

void openMainWindow() {
  mainWindow = new GLUTWindow(kMainWindowTitle, 10, 20, winWidth, winHeight);
  screenButtons = new screenGUI(guiStruct, kOverlayWidth, kOverlayHeight);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  // Lasts until the window reports its size (the first reshape).
  loadProjection(startupProjection());

  glutCreateMenu(middlemenu);
  glutAddMenuEntry("Optimize", 1);
  glutAddMenuEntry("Print WTK", 2);
  glutAttachMenu(GLUT_RIGHT_BUTTON);

  glutSpecialFunc(getArrowKeys);
  mainWindow->glutDisplayFunc(redraw);
  mainWindow->glutMotionFunc(motion);
  mainWindow->glutMouseFunc(mousebutton);
  mainWindow->glutKeyboardFunc(handleKey);
  mainWindow->glutReshapeFunc(aspect);

  gWhalePath->setLighting();  // lights are placed under the identity model-view
}

void enterMainLoop() {
  // The control panel takes over from here: it builds its window beside the
  // main window, hands myGlutIdle to the windowing library and enters the loop.
  panel = new panelUI;
  panel->setupUI(mainWindow->windowId, guiStruct, gWhalePath);
}

// ---- projection ----

void changeScale(float f) {
  scale = zoomedScale(scale, f);
  loadProjection(frustumFor(winAspect, scale));
  guiStruct->view.viewScale = scale;
}

void aspect(int w, int h) {
  winWidth = w;
  winHeight = h;
  winAspect = static_cast<float>(h) / static_cast<float>(w);
  glViewport(0, 0, w, h);
  changeScale(1.0f);
  followWindowSize(w, h);  // the movie writer and the size after recording
  PanelMaster::wake();
}

void reshape(int w, int h) {
  winWidth = w;
  winHeight = h;
  glViewport(0, 0, w, h);
}

// ---- callbacks ----

void myGlutIdle() {
  if (glutGetWindow() != mainWindow->windowId) glutSetWindow(mainWindow->windowId);
  glutPostRedisplay();
  idleUpdate(guiStruct, idleRunUpdate, gWhalePath);
}

bool frameLoopMoving() {
  FrameLoopState s;
  s.playing = guiStruct->view.playing;
  s.buttonHeld = moving;
  s.overlayControl = OP;
  s.calibSound = calibSound;
  s.speedFromSound = speedFromSound;
  s.findingLunges = findingLunges;
  s.soundPlaying = gWhalePath != nullptr && gWhalePath->soundPlaying();
  s.recording = recording;
  s.updateRequested = guiStruct->requests.updateRequested;
  return sceneMoves(s);
}

void draw(int mode) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glRotatef(elev, 1.0f, 0.0f, 0.0f);
  glRotatef(azim, 0.0f, 0.0f, 1.0f);
  gWhalePath->draw();  // the scene; also advances playback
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
  if (mode != DRAW_NO_INFO && gWhalePath != nullptr) gWhalePath->drawScreenInfo();
  if (screenButtons != nullptr) screenButtons->Draw();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void redraw() {
  framesDrawn += 1;
  draw(DRAW_FULL);
  if (recording) {
    glReadBuffer(GL_BACK);
    if (pic != nullptr) pic->saveFrame(frameCount);
    frameCount += 1;
  }
  glutSwapBuffers();

  BatchState state;
  state.calibSound = &calibSound;
  state.calibCount = &calibCount;
  state.speedFromSound = &speedFromSound;
  state.findingLunges = &findingLunges;
  state.lungeSampleCount = &lungeSampleCount;
  state.tp = &tp;
  BatchOps ops;
  ops.ctx = gWhalePath;
  ops.calcSpeedSound = batchCalcSpeedSound;
  ops.advance = batchAdvance;
  ops.drawFrame = batchDrawFrame;
  ops.closeCalibFile = batchCloseCalibFile;
  ops.updateTrackSpeed = batchUpdateTrackSpeed;
  ops.saveSpdFromSound = batchSaveSpdFromSound;
  ops.getLunge = batchGetLunge;
  runBatchLoops(state, ops, stderr);

  const DragCall call = heldDragStep(OP, moving, guiStruct->view.playing, Dt, &sumDt, Sc, Rot);
  switch (call.kind) {
    case DRAG_ROTATE_TAG:
      gWhalePath->rotateTag(call.value);
      break;
    case DRAG_PLAY_RATE:
      gWhalePath->changePlayRate(call.value);
      break;
    case DRAG_ADVANCE:
      tp = gWhalePath->advance(call.steps);
      break;
    case DRAG_CHANGE_SCALE:
      changeScale(call.value);
      break;
    case DRAG_NONE:
      break;
  }
  // A hold of the rotate arrows is one change of the tag azimuth: its value
  // is printed once, when the hold ends.
  if (call.kind != DRAG_ROTATE_TAG) gWhalePath->reportTagAzimuth("rotate");
}

void middlemenu(int entry) {
  PanelMaster::wake();
  if (entry == 1) {
    gWhalePath->Optimize();
  } else if (entry == 2) {
    gWhalePath->PrintWTK(1, "out.wtk");  // does nothing
  }
}

void getArrowKeys(int key, int, int) {
  PanelMaster::wake();
  if (key == GLUT_KEY_LEFT) {
    gWhalePath->changePlayRate(0.88f);
  } else if (key == GLUT_KEY_RIGHT) {
    gWhalePath->changePlayRate(1.21f);
  }
}
