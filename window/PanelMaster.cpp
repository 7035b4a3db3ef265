#include "PanelMaster.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "appRules.h"

namespace {

PanelWindow* panelWindow = nullptr;
void (*idleFunc)() = nullptr;
bool (*movingTest)() = nullptr;  // null: the loop never rests
bool idleRegistered = false;     // PanelMaster::idle is the event loop's idle callback
int settleLeft = kSettleFrames;  // frames still drawn after the last input

// Start size of the panel window (pixels) until the controls have been laid
// out once; the window then takes the size of its controls.
constexpr int kStartWidth = 300;
constexpr int kStartHeight = 600;
// Pixels of the space the controls are laid out in (see display()).
constexpr float kLayoutSpace = 4096.0f;

// The window's size is read at each frame; the back end's reshape handler
// would only set ImGui's display size, which the frame sets itself.
void reshape(int, int) {
  PanelMaster::wake();
}

// Pixel size of the laid-out controls, rounded up.
int pixels(float size) {
  return static_cast<int>(std::ceil(size));
}

}  // namespace

PanelWindow* PanelMaster::createWindow(const char* title, int x, int y) {
  if (panelWindow != nullptr) {
    fprintf(stderr, "ONLY ONE CONTROL PANEL: %s NOT MADE\n", title);
    return nullptr;
  }
  const int previous = glutGetWindow();
  PanelWindow* win = new PanelWindow(title, x, y);
  win->glutWindowId = glutCreateWindow(title);  // becomes current
  glutPositionWindow(x, y);
  glutReshapeWindow(kStartWidth, kStartHeight);
  panelWindow = win;

  ImGui::SetCurrentContext(win->context);
  // The back end registers its input callbacks on the current window, which
  // is the panel's here (never the main window's).
  ImGui_ImplGLUT_Init();
  ImGui_ImplGLUT_InstallFuncs();
  ImGui_ImplOpenGL2_Init();
  // Pointer input goes through the window's queue, so that a quick click
  // still counts; keys and the wheel go straight to ImGui. Every input wakes
  // a resting loop.
  glutMouseFunc(mouse);
  glutMotionFunc(motion);
  glutPassiveMotionFunc(motion);
  glutMouseWheelFunc(wheel);
  glutKeyboardFunc(keyboard);
  glutKeyboardUpFunc(keyboardUp);
  glutSpecialFunc(special);
  glutSpecialUpFunc(specialUp);
  glutReshapeFunc(reshape);
  glutDisplayFunc(display);

  if (previous != 0) glutSetWindow(previous);
  return win;
}

void PanelMaster::closeWindow() {
  if (panelWindow == nullptr) return;
  ImGui::SetCurrentContext(panelWindow->context);
  const int previous = glutGetWindow();
  glutSetWindow(panelWindow->glutWindowId);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplGLUT_Shutdown();
  glutDestroyWindow(panelWindow->glutWindowId);
  if (previous != 0 && previous != panelWindow->glutWindowId) glutSetWindow(previous);
  delete panelWindow;  // also its ImGui context
  panelWindow = nullptr;
}

void PanelMaster::syncLiveAll() {
  if (panelWindow != nullptr) panelWindow->syncLive();
}

void PanelMaster::idle() {
  if (idleFunc != nullptr) idleFunc();
  if (panelWindow != nullptr && panelWindow->glutWindowId != 0) {
    glutPostWindowRedisplay(panelWindow->glutWindowId);
  }
  if (movingTest == nullptr || !idleRegistered) return;
  // Pointer input still queued for the panel's next frames keeps it going.
  const bool moves = movingTest() || (panelWindow != nullptr && panelWindow->mouse.pending() > 0);
  if (!drawAnotherFrame(moves, &settleLeft)) {
    // The frames posted above are the last ones until input comes.
    glutIdleFunc(nullptr);
    idleRegistered = false;
  }
}

void PanelMaster::setIdleFunc(void (*fn)(), bool (*moving)()) {
  idleFunc = fn;
  movingTest = fn != nullptr ? moving : nullptr;
  settleLeft = kSettleFrames;
  idleRegistered = fn != nullptr;
  glutIdleFunc(fn != nullptr ? PanelMaster::idle : nullptr);
}

void PanelMaster::wake() {
  settleLeft = kSettleFrames;
  if (idleFunc == nullptr || idleRegistered) return;
  glutIdleFunc(PanelMaster::idle);
  idleRegistered = true;
}

bool PanelMaster::idleRunning() {
  return idleRegistered;
}

PanelWindow* PanelMaster::window() {
  return panelWindow;
}

void PanelMaster::display() {
  PanelWindow* win = panelWindow;
  if (win == nullptr) return;
  glutSetWindow(win->glutWindowId);
  ImGui::SetCurrentContext(win->context);
  win->applyInput();
  ImGui_ImplOpenGL2_NewFrame();
  // The controls are laid out in a space larger than the window: ImGui would
  // otherwise clamp their fitted size to the window's, and the window could
  // never grow to fit them (a rollout opening).
  ImGui::GetIO().DisplaySize = ImVec2(kLayoutSpace, kLayoutSpace);
  ImGui_ImplGLUT_NewFrame();  // also starts the ImGui frame
  win->drawWidgets();
  ImGui::Render();
  // Drawn into the window as it is: pixel (0, 0) at its top-left corner.
  const int windowW = glutGet(GLUT_WINDOW_WIDTH), windowH = glutGet(GLUT_WINDOW_HEIGHT);
  ImDrawData* drawData = ImGui::GetDrawData();
  drawData->DisplayPos = ImVec2(0.0f, 0.0f);
  drawData->DisplaySize = ImVec2(static_cast<float>(windowW), static_cast<float>(windowH));
  glViewport(0, 0, windowW, windowH);
  glClearColor(0.45f, 0.45f, 0.45f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(drawData);
  glutSwapBuffers();

  // The controls' callbacks run outside the ImGui frame, with the main
  // graphics window current (a picture reads its back buffer), which is
  // redisplayed afterwards.
  PanelEvent event;
  while (win->takeEvent(&event)) {
    if (win->mainWindowId != 0) glutSetWindow(win->mainWindowId);
    win->fire(event);
    if (win->mainWindowId != 0) glutPostWindowRedisplay(win->mainWindowId);
    glutSetWindow(win->glutWindowId);
  }

  // The window takes the size of its controls (they are measured from the
  // second frame on), also when a rollout opens or closes.
  const int w = pixels(win->contentW), h = pixels(win->contentH);
  if (ImGui::GetFrameCount() > 2 && w > 0 && h > 0 &&
      (w != glutGet(GLUT_WINDOW_WIDTH) || h != glutGet(GLUT_WINDOW_HEIGHT))) {
    glutReshapeWindow(w, h);
    // The whole panel on the screen: on a narrow one (1280 pixels) it moves
    // left of where it was asked for rather than lose its right side.
    const int left = leftOnScreen(win->x, w, glutGet(GLUT_SCREEN_WIDTH));
    if (left != win->x) glutPositionWindow(left, win->y);
  }
}

void PanelMaster::mouse(int glutButton, int state, int x, int y) {
  wake();
  if (panelWindow == nullptr) return;
  int b = -1;
  if (glutButton == GLUT_LEFT_BUTTON) b = 0;
  if (glutButton == GLUT_RIGHT_BUTTON) b = 1;
  if (glutButton == GLUT_MIDDLE_BUTTON) b = 2;
  if (b < 0) return;
  panelWindow->mouse.button(b, state == GLUT_DOWN, static_cast<float>(x), static_cast<float>(y));
}

void PanelMaster::motion(int x, int y) {
  wake();
  if (panelWindow == nullptr) return;
  panelWindow->mouse.move(static_cast<float>(x), static_cast<float>(y));
}

void PanelMaster::keyboard(unsigned char c, int x, int y) {
  wake();
  ImGui_ImplGLUT_KeyboardFunc(c, x, y);
}

void PanelMaster::keyboardUp(unsigned char c, int x, int y) {
  wake();
  ImGui_ImplGLUT_KeyboardUpFunc(c, x, y);
}

void PanelMaster::special(int key, int x, int y) {
  wake();
  ImGui_ImplGLUT_SpecialFunc(key, x, y);
}

void PanelMaster::specialUp(int key, int x, int y) {
  wake();
  ImGui_ImplGLUT_SpecialUpFunc(key, x, y);
}

void PanelMaster::wheel(int button, int dir, int x, int y) {
  wake();
  ImGui_ImplGLUT_MouseWheelFunc(button, dir, x, y);
}
