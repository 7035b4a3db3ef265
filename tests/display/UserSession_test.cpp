// A user's session on a simulated raw tag record, under Xvfb: the program's
// start-up, the main window and the control panel in the event loop; the level
// stretch at the start of the record is marked with the overlay buttons "Set"
// and "Rec" (pressed through the main window's mouse callback, the cursor
// moved with its keys and the time slider), "Save Track" is ticked with a real
// click on the panel, the track and its reload configuration are written,
// "Save Image" takes a still, and the program is started again on the reload
// configuration.
//
// The main window's input goes straight to its registered callbacks (no X
// events): tests share a display, and a covered window would not get them.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "AppState.h"
#include "ConfigRun.h"
#include "GLUTWindow.h"
#include "GlTestEnv.h"
#include "MainWindowEnv.h"
#include "PanelDriver.h"
#include "PanelMaster.h"
#include "PanelWindow.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Slider.h"
#include "TempDirTest.h"
#include "TiffRead.h"
#include "appMain.h"
#include "constants.h"
#include "inputCallbacks.h"
#include "overlayCodes.h"
#include "panelUI.h"
#include "screenGUI.h"

namespace {

// Main window size (pixels) the overlay is laid out on.
constexpr int kWindowWidth = 720;
constexpr int kWindowHeight = 480;

// Pixel of an overlay point (ox across 0 ... 160 from the left edge, oy up
// 0 ... 120 from the bottom edge), from the window's top-left corner.
int pixelX(float ox) {
  return static_cast<int>(std::lround(ox * kWindowWidth / 160.0f));
}
int pixelY(float oy) {
  return kWindowHeight - static_cast<int>(std::lround(oy * kWindowHeight / 120.0f));
}

// Centres of the overlay buttons (8 x 5 units with the lower-left corner at
// (132, 2) for "Set" and (141, 2) for "Rec").
constexpr float kSetX = 136.0f;
constexpr float kRecX = 145.0f;
constexpr float kButtonY = 4.5f;
// Time slider: the strip's bottom edge is at y 115 and it is 4 units high;
// the cursor box is 8 units wide and is grabbed one unit left of where it is
// drawn.
constexpr float kSliderMidY = 117.0f;
constexpr float kSliderBox = 8.0f;

class UserSessionTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    ASSERT_EQ(runTool("tagsim", "--preset short --format bin --out . --name tiny --fixes 60 >tagsim.log 2>&1"), 0);
  }
  void TearDown() override {
    PanelMaster::closeWindow();
    PanelMaster::setIdleFunc(nullptr);
    glutIdleFunc(nullptr);
    releaseAppState();
    glTestWindow();
    TempDirTest::TearDown();
  }

  // Pumps the event loop until done() holds, for at most about 20 s.
  template <typename Done>
  bool pumpUntil(Done done) {
    for (int i = 0; i < 2000; ++i) {
      if (done()) return true;
      pumpPanelLoop(1);
    }
    return done();
  }

  // n frames of the program: a pass of the event loop, then the main
  // window's display callback (also when the window is covered).
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      pumpPanelLoop(1);
      glutSetWindow(app.mainWindow->windowId);
      redraw();
    }
  }

  // Left button pressed and released at pixel (x, y) of the main window, with
  // frames between, as a user's click; returns the overlay control hit.
  int clickMain(int x, int y) {
    glutSetWindow(app.mainWindow->windowId);
    mousebutton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    const int hit = app.hold.control;
    frames(2);
    mousebutton(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    frames(1);
    return hit;
  }

  // Presses key until the cursor is at sample target or n presses are made.
  static void pressUntilCursor(unsigned char key, int target, int n) {
    for (int i = 0; i < n && app.session->playback.cursor != target; ++i) handleKey(key, 0, 0);
  }

  // A real click on a control of the panel, opening its rollout first.
  void clickPanel(int kind, const char* label) {
    const int index = app.panel.window->findLabel(kind, label);
    ASSERT_GE(index, 0) << label;
    const int rollout = app.panel.window->control(index).parent;
    if (!app.panel.window->controlRect(index).valid && rollout != kPanelTopLevel) {
      const PanelRect header = app.panel.window->controlRect(rollout);
      ASSERT_TRUE(header.valid);
      ASSERT_TRUE(xClick(app.panel.window->glutWindowId, static_cast<int>(header.x0 + 10),
                         static_cast<int>(header.y0 + 5)));
      ASSERT_TRUE(pumpUntil([&] { return app.panel.window->controlRect(index).valid; }))
          << "rollout of " << label;
      pumpPanelLoop(5);  // the panel window takes its new size
    }
    const PanelRect r = app.panel.window->controlRect(index);
    ASSERT_TRUE(xClick(app.panel.window->glutWindowId, static_cast<int>(r.x0 + 6),
                       static_cast<int>(0.5f * (r.y0 + r.y1))));
  }
};

TEST_F(UserSessionTest, MarkTheLevelStretchSaveTheTrackReloadItAndTakeAStill) {
  // ---- start-up as the program runs it (the name typed at the prompt) ----
  resetAppState();
  char configName[kStartNameSize] = "tiny_bin.txt";
  app.session = new Session(configName, app.settings);
  ASSERT_EQ(app.settings->track.dataState, DATA_RAW);
  app.scene->makeDisplayObjects(*app.session);  // time slider, strip charts
  openMainWindow();
  panelUI panelBuilder;
  panelBuilder.buildPanel(app.mainWindow->windowId, app.settings, &app.view, app.session);
  ASSERT_NE(app.panel.window, nullptr);
  PanelMaster::setIdleFunc(myGlutIdle);
  const int quit = app.panel.window->findId(99);
  ASSERT_TRUE(pumpUntil([&] { return app.panel.window->controlRect(quit).valid; }))
      << "the panel was never drawn";
  pumpPanelLoop(10);

  // ---- mark the level stretch (samples 20 ... 180 of the record) ----
  glutSetWindow(app.mainWindow->windowId);
  ASSERT_TRUE(pumpUntil([] {
    return glutGet(GLUT_WINDOW_WIDTH) == kWindowWidth &&
           glutGet(GLUT_WINDOW_HEIGHT) == kWindowHeight && app.window.width == kWindowWidth &&
           app.window.height == kWindowHeight;
  })) << "the main window never reported its size";
  // Escape steps 200 samples back; stepping stops at sample 20.
  pressUntilCursor(27, 20, 10);
  ASSERT_EQ(app.session->playback.cursor, 20);
  frames(2);
  EXPECT_EQ(clickMain(pixelX(kSetX), pixelY(kButtonY)), OVERLAY_TOGGLE) << "\"Set\" was not hit";
  ASSERT_TRUE(pumpUntil([] { return !app.settings->requests.updateRequested; }));
  EXPECT_EQ(app.session->section.setPoint, 20);
  EXPECT_FALSE(app.hold.buttonHeld) << "the release ends the press";

  // Drag the time slider's cursor box about 160 samples (32 s at 5 samples
  // per second) to the right, then step to the sample exactly with { and }.
  Slider* slider = app.scene->timeSlider;
  ASSERT_NE(slider, nullptr);
  const float travel = slider->width - kSliderBox;  // overlay units
  const float target = (180.0f - slider->minValue) / (slider->maxValue - slider->minValue) * travel;
  const float grabX = slider->x + slider->cursorPos + 0.5f * kSliderBox - 1.0f;
  const int startX = pixelX(grabX);
  const int endX = pixelX(grabX + target - slider->cursorPos);
  const int sliderY = pixelY(kSliderMidY);
  mousebutton(GLUT_LEFT_BUTTON, GLUT_DOWN, startX, sliderY);
  ASSERT_EQ(slider->dragging, 1) << "the cursor box was not grabbed";
  for (int x = startX; x != endX;) {
    x = endX - x > 8 ? x + 8 : endX;  // pixels, one motion event a frame
    motion(x, sliderY);
    frames(1);
  }
  mousebutton(GLUT_LEFT_BUTTON, GLUT_UP, endX, sliderY);
  frames(1);
  EXPECT_EQ(slider->dragging, 0);
  EXPECT_NEAR(app.session->playback.cursor, 180, 10) << "the slider drag moves the cursor";
  pressUntilCursor(app.session->playback.cursor < 180 ? '}' : '{', 180, 40);
  ASSERT_EQ(app.session->playback.cursor, 180);
  frames(2);
  EXPECT_EQ(app.session->section.setPoint, 20) << "moving the cursor keeps the section start";
  EXPECT_EQ(clickMain(pixelX(kRecX), pixelY(kButtonY)), OVERLAY_TOGGLE) << "\"Rec\" was not hit";
  ASSERT_TRUE(pumpUntil([] { return !app.settings->requests.updateRequested; }));
  ASSERT_EQ(app.settings->track.dataState, DATA_CALIBRATED)
      << "the tag frame is calibrated on the stretch";

  // ---- "Save Track" on the panel ----
  clickPanel(PANEL_CHECKBOX, "Save Track");
  ASSERT_TRUE(pumpUntil([&] { return fileExists("wtiny.txt"); })) << "the track was not saved";
  pumpPanelLoop(5);
  EXPECT_EQ(app.settings->requests.interactionMode, MODE_SAVE_TRACK);
  EXPECT_EQ(app.settings->track.dataState, DATA_TRACK);
  ASSERT_TRUE(fileExists("tiny.vec"));
  const int savedCount = app.session->data.nSamples;
  Track* saved = app.session->data.track;

  // ---- "Save Image" ----
  const int t = static_cast<int>(app.session->getTimeInSec());
  const std::string output = app.settings->requests.outputName;
  const std::string still = output + "_" + std::to_string(t) + ".tiff";
  // The still reads the main window's back buffer as it is. A window that
  // others cover (tests run side by side on one display) is not redrawn, so
  // the view is drawn once here.
  glutSetWindow(app.mainWindow->windowId);
  draw(DRAW_FULL);
  glFinish();
  clickPanel(PANEL_BUTTON, "Save Image");
  ASSERT_TRUE(pumpUntil([&] { return fileExists(output + "_s_" + std::to_string(t) + ".tiff"); })) << still;
  const TiffPicture picture = readTiff(still);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 720u);
  EXPECT_EQ(picture.height, 480u);
  std::set<uint32_t> colours;
  for (uint32_t r = 0; r < picture.height; r += 4)
    for (uint32_t x = 0; x < picture.width; x += 4)
      colours.insert(picture.at(r, x, 0) << 16 | picture.at(r, x, 1) << 8 | picture.at(r, x, 2));
  EXPECT_GT(colours.size(), 3u) << "the still shows the scene, not one flat colour";
  // The main window's white background, not the panel's grey.
  int white = 0, samples = 0;
  for (uint32_t r = 0; r < picture.height; r += 4)
    for (uint32_t x = 0; x < picture.width; x += 4, ++samples)
      white += picture.at(r, x, 0) == 255 && picture.at(r, x, 1) == 255 && picture.at(r, x, 2) == 255;
  EXPECT_GT(white, samples / 2);

  // ---- start again on the reload configuration ----
  SessionSettings again;
  char reloadName[kStartNameSize] = "wtiny.txt";
  Session* reloaded = startWithFile(&again, reloadName);
  EXPECT_EQ(again.track.dataState, DATA_TRACK);
  ASSERT_EQ(reloaded->data.nSamples, savedCount);
  for (int i = 0; i < savedCount; i += savedCount / 10) {
    EXPECT_NEAR(reloaded->data.track->x[i], saved->x[i], 0.05) << i;
    EXPECT_NEAR(reloaded->data.track->y[i], saved->y[i], 0.05) << i;
    EXPECT_NEAR(reloaded->data.track->z[i], saved->z[i], 0.05) << i;
  }

  // The program itself starts on it and keeps running (until the timeout).
  const std::string cmd = "printf 'wtiny.txt\\n' | timeout 10 '" + std::string(TAVRIX_BINARY_DIR) +
                          "/tavrix3d' >again.out 2>again.err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 124) << readFile("again.err").substr(0, 2000);
}

}  // namespace
