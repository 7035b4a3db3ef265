// The program left alone draws nothing, under Xvfb: a simulated raw record
// with its sound view, the main window and the control panel in an event loop
// run as the program runs it (the idle callback only while it is registered,
// otherwise a short sleep in place of the wait for events). Once the start-up
// frames are drawn the loop rests and stays at rest over a second, drawing
// nothing but what an uncovered window needs; a key,
// a drag of the view, a click on the panel and a refresh of the sound view
// each draw again and the loop rests after them; "Play" keeps it drawing
// until "Stop".
//
// The main window's input goes straight to its registered callbacks, as in
// UserSession_test. Frames are counted in the display callbacks, which the
// windowing library skips for a window wholly covered: the two windows are
// moved where the other tests' windows seldom reach, and whether the loop
// runs or rests is read from the loop itself.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "AppState.h"
#include "GLUTWindow.h"
#include "GlTestEnv.h"
#include "MainWindowEnv.h"
#include "PanelDriver.h"
#include "PanelMaster.h"
#include "PanelWindow.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "SoundWriter.h"
#include "TempDirTest.h"
#include "appMain.h"
#include "appRules.h"
#include "constants.h"
#include "inputCallbacks.h"
#include "panelUI.h"

namespace {

constexpr int kWindowWidth = 720;  // pixels, main window
constexpr int kWindowHeight = 480;
// Screen places (pixels) below most of the other display tests' windows,
// which open at (0, 0), (10, 20) and (1000, 0) on a 1600 x 1000 screen and
// reach down to y 520 (a 900 x 500 main window) and 632 (a panel with its
// rollouts open).
constexpr int kMainX = 760, kMainY = 640;
constexpr int kPanelX = 0, kPanelY = 540;
// Frames a window may still draw in a still second: the windowing library
// draws a window that another one uncovers (the shared display's test window
// grows to 1440 x 960 for a still), without the frame loop. A loop that does
// not rest draws a hundred or more.
constexpr long kExposeFrames = 5;

// Pixel of an overlay point (x 0 ... 160 from the left, y 0 ... 120 from the
// bottom of the main window), from the window's top-left corner.
int pixelX(float ox) {
  return static_cast<int>(std::lround(ox * kWindowWidth / 160.0f));
}
int pixelY(float oy) {
  return kWindowHeight - static_cast<int>(std::lround(oy * kWindowHeight / 120.0f));
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class IdleWindowTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    ASSERT_EQ(runTool("tagsim", "--preset short --format bin --out . --name tiny --fixes 60 >tagsim.log 2>&1"), 0);
    // A minute of sound for the sound view ("spectrogram snd" before "end").
    SoundWriter sound;
    sound.rate = 8000;
    sound.channels = 1;
    ASSERT_TRUE(sound.writeWavSequence("snd", {sound.wavFramesFor(60.0)}));
    std::string config = readFile("tiny_bin.txt");
    const size_t end = config.rfind("end");
    ASSERT_NE(end, std::string::npos);
    config.insert(end, "spectrogram snd\n");
    ASSERT_TRUE(writeFile("tiny_bin.txt", config));
  }
  void TearDown() override {
    PanelMaster::closeWindow();
    PanelMaster::setIdleFunc(nullptr);
    releaseAppState();
    glTestWindow();
    TempDirTest::TearDown();
  }

  // The program's start-up and its loop with the rest of the idle frame loop.
  void startProgram() {
    resetAppState();
    char configName[kConfigNameSize] = "tiny_bin.txt";
    app.session = new Session(configName, app.settings);
    ASSERT_NE(app.session->sound.spectrogram(), nullptr);
    app.scene->makeDisplayObjects(*app.session);
    openMainWindow();
    app.mainWindow->glutPositionWindow(kMainX, kMainY);
    panelUI builder;
    builder.buildPanel(app.mainWindow->windowId, app.settings, &app.view, app.session);
    ASSERT_NE(app.panel.window, nullptr);
    glutSetWindow(app.panel.window->glutWindowId);
    glutPositionWindow(kPanelX, kPanelY);
    glutSetWindow(app.mainWindow->windowId);
    PanelMaster::setIdleFunc(myGlutIdle, frameLoopMoving);
  }

  // One pass of the program's event loop: events and posted frames, then the
  // idle callback while it is registered; a resting loop sleeps instead.
  static void pass() {
    glutMainLoopEvent();
    if (PanelMaster::idleRunning()) {
      PanelMaster::idle();
    } else {
      usleep(2000);
    }
  }
  // Passes for the given wall-clock time (s).
  static void runFor(double seconds) {
    const double until = now() + seconds;
    while (now() < until) pass();
  }
  // Passes until done() holds, for at most the given time (s).
  template <typename Done>
  static bool runUntil(Done done, double seconds = 20.0) {
    const double until = now() + seconds;
    while (!done()) {
      if (now() > until) return false;
      pass();
    }
    return true;
  }

  // Frames of the control panel (its ImGui frames).
  static int panelFrames() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(app.panel.window->context);
    const int n = ImGui::GetFrameCount();
    ImGui::SetCurrentContext(previous);
    return n;
  }

  // The loop comes to rest, and over the next second neither window draws.
  void expectRestsAndStaysStill(const char* after) {
    ASSERT_TRUE(runUntil([] { return !PanelMaster::idleRunning(); }, 10.0))
        << "the loop never rested after " << after;
    pass();  // the frames the last idle pass posted
    const long frames = app.framesDrawn;
    const int panel = panelFrames();
    bool woke = false;
    const double until = now() + 1.0;
    while (now() < until) {
      pass();
      woke = woke || PanelMaster::idleRunning();
    }
    EXPECT_FALSE(woke) << "the loop woke by itself after " << after;
    EXPECT_LE(app.framesDrawn - frames, kExposeFrames)
        << "main window frames while still, after " << after;
    EXPECT_LE(panelFrames() - panel, kExposeFrames) << "panel frames while still, after " << after;
  }

  // input() then passes: the main window draws again at once (within a
  // second); returns the frames it drew.
  long expectDrawsAgain(const std::function<void()>& input, const char* what) {
    const long frames = app.framesDrawn;
    glutSetWindow(app.mainWindow->windowId);
    input();
    EXPECT_TRUE(PanelMaster::idleRunning()) << what << " wakes the loop";
    EXPECT_TRUE(runUntil([&] { return app.framesDrawn > frames; }, 5.0)) << what << " drew nothing";
    return app.framesDrawn - frames;
  }
};

TEST_F(IdleWindowTest, StillWindowDrawsNothingAndInputDrawsAgain) {
  startProgram();
  // The start-up frames: both windows shown at their size.
  const int quit = app.panel.window->findId(99);
  ASSERT_TRUE(runUntil([&] {
    return app.panel.window->controlRect(quit).valid && app.framesDrawn > 0;
  })) << "the windows were never drawn";
  runFor(0.5);  // the windows move to their places
  expectRestsAndStaysStill("start-up");

  // A key: the cursor one sample on, shown.
  const int cursor = app.session->playback.cursor;
  expectDrawsAgain([] { handleKey('}', 0, 0); }, "a key");
  EXPECT_EQ(app.session->playback.cursor, cursor + 1);
  expectRestsAndStaysStill("a key");

  // A drag of the view: pressed in the scene, moved, released.
  const float azimBefore = app.camera.azim;
  expectDrawsAgain(
      [] {
        mousebutton(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 250);
        for (int x = 310; x <= 400; x += 10) motion(x, 250);
        mousebutton(GLUT_LEFT_BUTTON, GLUT_UP, 400, 250);
      },
      "a view drag");
  EXPECT_NE(app.camera.azim, azimBefore) << "the drag turned the view";
  expectRestsAndStaysStill("a view drag");

  // A real click on the panel's "Show Grid".
  const int grid = app.panel.window->findLabel(PANEL_CHECKBOX, "Show Grid");
  ASSERT_GE(grid, 0);
  const PanelRect r = app.panel.window->controlRect(grid);
  ASSERT_TRUE(r.valid);
  expectDrawsAgain(
      [&] {
        ASSERT_TRUE(xClick(app.panel.window->glutWindowId, static_cast<int>(r.x0 + 6),
                           static_cast<int>(0.5f * (r.y0 + r.y1))));
        // The click reaches the program through the X server.
        ASSERT_TRUE(runUntil([] { return app.view.showGrid; }, 10.0)) << "the click was not seen";
      },
      "a panel click");
  expectRestsAndStaysStill("a panel click");

  // A refresh of the sound view (its glyph, with the view shown).
  app.settings->sound.showSpectrogram = true;
  const float before = app.session->sound.spectrogram()->columns[0][0];
  expectDrawsAgain(
      [] {
        mousebutton(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(14.0f), pixelY(4.5f));
        mousebutton(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(14.0f), pixelY(4.5f));
      },
      "a sound refresh");
  EXPECT_NE(app.session->sound.spectrogram()->columns[0][0], before) << "the refresh read the sound";
  expectRestsAndStaysStill("a sound refresh");
  app.settings->sound.showSpectrogram = false;

  // "Play" keeps the loop drawing, a second later still; "Stop" lets it rest.
  auto pressPlay = [] {
    mousebutton(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(154.0f), pixelY(4.5f));
    mousebutton(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(154.0f), pixelY(4.5f));
  };
  expectDrawsAgain(pressPlay, "\"Play\"");
  ASSERT_TRUE(app.view.playing);
  runFor(0.5);
  const long playing = app.framesDrawn;
  bool rested = false;
  const double until = now() + 1.0;
  while (now() < until) {
    pass();
    rested = rested || !PanelMaster::idleRunning();
  }
  EXPECT_FALSE(rested) << "the loop rested during playback";
  EXPECT_GT(app.framesDrawn, playing + kSettleFrames) << "playback stopped drawing";
  pressPlay();
  EXPECT_FALSE(app.view.playing);
  expectRestsAndStaysStill("\"Stop\"");
}

}  // namespace
