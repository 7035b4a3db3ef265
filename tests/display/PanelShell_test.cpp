// The control panel as a real GLUT window beside a main window (Xvfb): the
// idle pass, the window's place and size, real X clicks, and the callbacks
// running with the main window current.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GlTestEnv.h"
#include "PanelDriver.h"
#include "PanelMaster.h"
#include "PanelWindow.h"

namespace {

int idleCalls = 0;
void countingIdle() {
  ++idleCalls;
}

struct Call {
  int id;
  int window;  // current GLUT window inside the callback
  int live;
};
std::vector<Call> calls;
int live = 0;
void record(int id) {
  calls.push_back({id, glutGetWindow(), live});
}

int mainMousePresses = 0;
void mainMouse(int, int state, int, int) {
  if (state == GLUT_DOWN) ++mainMousePresses;
}

class PanelShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    mainId = glutGetWindow();
    glutMouseFunc(mainMouse);
    calls.clear();
    idleCalls = 0;
    mainMousePresses = 0;
    live = 0;
    win = PanelMaster::createWindow("Control Panel", 1000, 0);
    ASSERT_NE(win, nullptr);
    box = win->addCheckbox(kPanelTopLevel, "Tick", &live, 3, record);
    button = win->addButton(kPanelTopLevel, "Picture", 13, record);
    win->setMainGfxWindow(mainId);
    win->syncLive();
    PanelMaster::syncLiveAll();
    PanelMaster::setIdleFunc(countingIdle);
  }
  void TearDown() override {
    PanelMaster::closeWindow();
    PanelMaster::setIdleFunc(nullptr);
    glutIdleFunc(nullptr);
    glTestWindow();
    glutMouseFunc(nullptr);
  }
  // Pumps until the panel has been drawn and has taken the size of its
  // controls (the window is mapped asynchronously), for at most about 5 s.
  // Returns the passes pumped.
  int waitForPanel() {
    int passes = 0;
    for (; passes < 2500; ++passes) {
      if (win->controlRect(button).valid && win->contentW > 40.0f) {
        const int current = glutGetWindow();
        glutSetWindow(win->glutWindowId);
        const bool sized = glutGet(GLUT_WINDOW_WIDTH) == static_cast<int>(std::ceil(win->contentW)) &&
                           glutGet(GLUT_WINDOW_HEIGHT) == static_cast<int>(std::ceil(win->contentH));
        glutSetWindow(current);
        if (sized) break;
      }
      pumpPanelLoop(1);
    }
    pumpPanelLoop(3);
    return passes + 3;
  }
  // Pumps until the callback list has n entries, for at most about 2 s.
  void pumpUntilCalls(size_t n) {
    for (int i = 0; i < 1000 && calls.size() < n; ++i) pumpPanelLoop(1);
  }
  int mainId = 0;
  PanelWindow* win = nullptr;
  int box = -1, button = -1;
};

TEST_F(PanelShellTest, StandsBesideTheMainWindowSizedToItsControls) {
  EXPECT_EQ(glutGetWindow(), mainId) << "making the panel keeps the main window current";
  const int passes = waitForPanel();
  EXPECT_EQ(idleCalls, passes);
  glutSetWindow(win->glutWindowId);
  EXPECT_EQ(glutGet(GLUT_WINDOW_X), 1000);
  EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 0);
  EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), static_cast<int>(std::ceil(win->contentW)));
  EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), static_cast<int>(std::ceil(win->contentH)));
  EXPECT_GT(win->contentW, 40.0f);
  EXPECT_TRUE(win->controlRect(button).valid) << "the panel has been drawn";
}

TEST_F(PanelShellTest, QuickClicksRunTheCallbackWithTheMainWindowCurrent) {
  waitForPanel();
  const PanelRect r = win->controlRect(button);
  ASSERT_TRUE(r.valid);
  const int x = static_cast<int>(r.x0 + 5), y = static_cast<int>(0.5f * (r.y0 + r.y1));
  // Press and release reach the panel's mouse callback before one frame.
  glutSetWindow(win->glutWindowId);
  PanelMaster::mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
  PanelMaster::mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
  pumpUntilCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].id, 13);
  EXPECT_EQ(calls[0].window, mainId);
}

TEST_F(PanelShellTest, RealXClicksReachThePanelAndOnlyThePanel) {
  waitForPanel();
  const PanelRect r = win->controlRect(box);
  ASSERT_TRUE(r.valid);
  ASSERT_TRUE(xClick(win->glutWindowId, static_cast<int>(r.x0 + 5), static_cast<int>(0.5f * (r.y0 + r.y1))))
      << "xdotool is needed";
  pumpUntilCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].id, 3);
  EXPECT_EQ(calls[0].live, 1);
  EXPECT_EQ(calls[0].window, mainId);
  EXPECT_EQ(mainMousePresses, 0);

  // The main window keeps its own mouse callback (the panel's input
  // callbacks were registered on the panel's window only).
  ASSERT_TRUE(xClick(mainId, 100, 100));
  for (int i = 0; i < 500 && mainMousePresses == 0; ++i) pumpPanelLoop(1);
  EXPECT_EQ(mainMousePresses, 1);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
