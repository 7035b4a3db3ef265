// Keyboard and mouse of the main window.
//
// Most tests need no display: the callbacks run against recording stand-ins
// of the operations they call (each stand-in writes "[name args]" to standard
// error, so the captured stream shows the calls and the callbacks' own
// messages in their order). The last test runs the real main window under
// Xvfb; key v on the real program (full screen, frames, 900 x 500) is checked
// by tests/e2e/keys.sh on an X server of its own, since a window that fills
// the screen would get in the way of other tests sharing a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AppState.h"
#include "GLUTWindow.h"
#include "GlTestEnv.h"
#include "InputOps.h"
#include "MainWindowEnv.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "appMain.h"
#include "inputCallbacks.h"
#include "inputRules.h"
#include "overlayCodes.h"
#include "saveTiff.h"
#include "sceneRules.h"
#include "screenGUI.h"

namespace {

// ---- recording stand-ins ----

int spyWidth = 720;  // what the stand-in window reports, pixels
int spyHeight = 480;
bool spyWritten = true;      // the key point reached the sample file
bool spyFolderReady = true;  // the movie folder is there or was made

InputOps recordingOps() {
  InputOps ops;
  ops.cursor.tabbing = [](int k) { std::fprintf(stderr, "[tabbing %d]\n", k); };
  ops.cursor.tabset = [](bool f) { std::fprintf(stderr, "[tabset %d]\n", f ? 1 : 0); };
  ops.cursor.advance = [](int k) {
    std::fprintf(stderr, "[advance %d]\n", k);
    return 100;
  };
  ops.cursor.clipEnd = [] { std::fprintf(stderr, "[clipEnd]\n"); };
  ops.cursor.volume = [](float s) {
    std::fprintf(stderr, "[volume %g]\n", static_cast<double>(s));
  };
  ops.cursor.printWTK = [](int s, const char* n) {
    std::fprintf(stderr, "[PrintWTK %d %s]\n", s, n);
  };
  ops.cursor.printWTKsection = [](float t) {
    std::fprintf(stderr, "[PrintWTKsection %g]\n", static_cast<double>(t));
  };
  ops.cursor.handleSlider = [](float fx, float fy, int type) {
    std::fprintf(stderr, "[handleSlider %g %g %d]\n", static_cast<double>(fx),
                 static_cast<double>(fy), type);
  };
  ops.cursor.moveCursorTo = [](int s) { std::fprintf(stderr, "[moveCursorTo %d]\n", s); };
  ops.georef.setTagAzim = [] { std::fprintf(stderr, "[setTagAzim]\n"); };
  ops.georef.nextSuggestion = [] { std::fprintf(stderr, "[nextSuggestion]\n"); };
  ops.georef.calibrateOnSuggested = [] { std::fprintf(stderr, "[calibrateOnSuggested]\n"); };
  ops.georef.adjustForward = [] { std::fprintf(stderr, "[adjustForward]\n"); };
  ops.georef.undoLastAdjustment = [] { std::fprintf(stderr, "[undoLastAdjustment]\n"); };
  ops.georef.fitToFixes = [] { std::fprintf(stderr, "[fit_197a]\n"); };
  ops.georef.writeGeorefPoint = [] { std::fprintf(stderr, "[writeGeorefPoint]\n"); };
  ops.georef.writeGeorefPoints = [] { std::fprintf(stderr, "[writeGeorefPoints]\n"); };
  ops.georef.printGeoLatLon = [](float s) {
    std::fprintf(stderr, "[printGeoLatLon %g]\n", static_cast<double>(s));
  };
  ops.sound.applySpeedFromSound = [] { std::fprintf(stderr, "[applySpeedFromSound]\n"); };
  ops.sound.openCalibFile = [](const char* n) {
    std::fprintf(stderr, "[openCalibFile %s]\n", n);
    return true;
  };
  ops.sound.closeCalibFile = [] { std::fprintf(stderr, "[closeCalibFile]\n"); };
  ops.sound.soundProceduresReady = [] {
    std::fprintf(stderr, "[soundProceduresReady]\n");
    return true;
  };
  ops.sound.updateSpect = [] { std::fprintf(stderr, "[updateSpect]\n"); };
  ops.sampleFile.saveTrackSection = [] { std::fprintf(stderr, "[saveTrackSection]\n"); };
  ops.sampleFile.setMaxDepth = [] { std::fprintf(stderr, "[setMaxDepth]\n"); };
  ops.sampleFile.saveKeyPoints = [] {
    std::fprintf(stderr, "[saveKeyPoints]\n");
    return spyWritten;
  };
  ops.pictures.changeScale = [](float f) {
    std::fprintf(stderr, "[changeScale %g]\n", static_cast<double>(f));
  };
  ops.pictures.saveHiResFrame = [] { std::fprintf(stderr, "[saveHiResFrame]\n"); };
  ops.pictures.prepareMovieFolder = [](int*) {
    std::fprintf(stderr, "[prepareMovieFolder]\n");
    return spyFolderReady;
  };
  ops.window.fullScreen = [] { std::fprintf(stderr, "[fullScreen]\n"); };
  ops.window.windowWidth = [] { return spyWidth; };
  ops.window.windowHeight = [] { return spyHeight; };
  ops.window.reshapeWindow = [](int w, int h) {
    std::fprintf(stderr, "[reshapeWindow %d %d]\n", w, h);
  };
  return ops;
}

// The window layer's state as the callbacks find it in a 720 x 480 window,
// with the overlay controls made and the operations recorded.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.settings = new SessionSettings;
    app.view = ViewSettings();
    app.overlay = new screenGUI(app.settings, &app.view, 160.0f, 120.0f);
    app.window.width = 720;
    app.window.height = 480;
    app.camera.azim = 0.0f;
    app.camera.elev = -75.0f;
    app.camera.dragAzim = app.camera.dragElev = 0.0f;
    app.camera.dragX = app.camera.dragY = 0;
    app.hold.buttonHeld = false;
    app.hold.control = OVERLAY_NONE;
    app.hold.speed = app.hold.collectedSteps = app.hold.zoom = app.hold.rotation = 0.0f;
    app.batch.calibSound = app.batch.findingLunges = app.batch.speedFromSound =
        app.pictures.recording = false;
    app.pictures.writer = nullptr;
    spyWidth = 720;
    spyHeight = 480;
    spyWritten = spyFolderReady = true;
    inputOps = recordingOps();
  }
  void TearDown() override {
    app.pictures.recording = false;
    followWindowSize(kAfterRecordingWidth, kAfterRecordingHeight);  // no resize left pending
    inputOps = defaultInputOps();
    releaseAppState();
  }

  // What one key writes to standard error (its echo, the recorded calls and
  // its own messages).
  static std::string keyOutput(unsigned char key) {
    StreamCapture err(2);
    handleKey(key, 17, 23);
    return err.finish();
  }
  static std::string pressOutput(int button, int state, int x, int y) {
    StreamCapture err(2);
    mousebutton(button, state, x, y);
    return err.finish();
  }
  static std::string motionOutput(int x, int y) {
    StreamCapture err(2);
    motion(x, y);
    return err.finish();
  }
};

// The echo of a key: printable ASCII as typed, every other byte as \xNN.
std::string echo(unsigned char key) {
  char shown[8];
  std::snprintf(shown, sizeof shown, key >= 0x20 && key < 0x7f ? "%c" : "\\x%02X", key);
  return std::string("KeyBoard ") + shown + "\n";
}

// Pixel of an overlay point (ox across 0 ... 160, oy up 0 ... 120) in a
// 720 x 480 window: 4.5 pixels per unit across, 4 up.
int pixelX(float ox) {
  return static_cast<int>(ox * 4.5f);
}
int pixelY(float oy) {
  return 480 - static_cast<int>(oy * 4.0f);
}

}  // namespace

// ---- keys ----

struct KeyCase {
  unsigned char key;
  int mode;
  const char* after;  // standard error after the echo
};

TEST_F(InputTest, EveryKeyEchoesThenRunsItsCommand) {
  const KeyCase cases[] = {
      {9, MODE_KEY_POINTS, "[tabbing 1]\n"},
      {'b', MODE_KEY_POINTS, "[tabbing -1]\n"},
      {'y', MODE_KEY_POINTS, "[tabset 1]\nTAB Y\n"},
      {'n', MODE_KEY_POINTS, "[tabset 0]\nTAB N\n"},
      {'[', MODE_KEY_POINTS, "[advance -20]\n"},
      {']', MODE_KEY_POINTS, "[advance 20]\n"},
      {'{', MODE_KEY_POINTS, "[advance -1]\n"},
      {'}', MODE_KEY_POINTS, "[advance 1]\n"},
      {27, MODE_KEY_POINTS, "[advance -200]\n"},
      {29, MODE_KEY_POINTS, "[advance 200]\n"},
      {',', MODE_KEY_POINTS, "[changeScale 0.83]\n"},
      {'.', MODE_KEY_POINTS, "[changeScale 1.2]\n"},
      {'+', MODE_KEY_POINTS, "[volume 1]\n"},
      {'-', MODE_KEY_POINTS, "[volume -1]\n"},
      {'a', MODE_KEY_POINTS, "[adjustForward]\n"},
      {'u', MODE_KEY_POINTS, "[undoLastAdjustment]\n"},
      {'f', MODE_KEY_POINTS, "[fit_197a]\n"},
      {'o', MODE_KEY_POINTS, "[writeGeorefPoint]\n"},
      {'p', MODE_KEY_POINTS,
       "[writeGeorefPoints]\n[PrintWTK 1 out.wtk]\n[PrintWTK 50 out_s.wtk]\n"},
      {'g', MODE_KEY_POINTS, "[printGeoLatLon 5]\n"},
      {'e', MODE_KEY_POINTS, "[clipEnd]\n"},
      {'d', MODE_KEY_POINTS, "[applySpeedFromSound]\n"},
      {'s', MODE_KEY_POINTS, "[saveHiResFrame]\n"},
      {'k', MODE_KEY_POINTS, "[PrintWTKsection 10]\n"},
      {'m', MODE_KEY_POINTS, "[PrintWTKsection 0]\n"},
      {'j', MODE_KEY_POINTS, "[nextSuggestion]\n"},
      {'i', MODE_KEY_POINTS, "[calibrateOnSuggested]\n"},
      {'t', MODE_KEY_POINTS, ""},
      // Key r by the interaction mode.
      {'r', MODE_TRACK_SECTION, "[saveTrackSection]\n"},
      {'r', MODE_KEY_POINTS, "[setMaxDepth]\n[saveKeyPoints]\nSaving point << \n"},
      {'r', MODE_SECTION_HISTOGRAMS, ""},
      {'r', MODE_TAG_GRAVITY, ""},
      {'r', MODE_DIVE_CLASSES, ""},
      {'r', MODE_SAVE_TRACK, ""},
      // Unbound keys and upper case only echo.
      {'q', MODE_KEY_POINTS, ""},
      {'h', MODE_KEY_POINTS, ""},
      {'w', MODE_KEY_POINTS, ""},
      {'x', MODE_KEY_POINTS, ""},
      {'A', MODE_KEY_POINTS, ""},
      {'V', MODE_KEY_POINTS, ""},
      {'R', MODE_TRACK_SECTION, ""},
      {'S', MODE_KEY_POINTS, ""},
  };
  for (const KeyCase& c : cases) {
    app.settings->requests.interactionMode = c.mode;
    EXPECT_EQ(keyOutput(c.key), echo(c.key) + c.after)
        << "key " << int(c.key) << " mode " << c.mode;
  }
}

// No raw control byte reaches the console: Escape, Ctrl+] and Tab are echoed
// as \xNN.
TEST_F(InputTest, ControlKeysAreEchoedEscaped) {
  app.settings->requests.interactionMode = MODE_KEY_POINTS;
  EXPECT_EQ(keyOutput(27), "KeyBoard \\x1B\n[advance -200]\n");
  EXPECT_EQ(keyOutput(29), "KeyBoard \\x1D\n[advance 200]\n");
  EXPECT_EQ(keyOutput(9), "KeyBoard \\x09\n[tabbing 1]\n");
  EXPECT_EQ(keyOutput(0xE9), "KeyBoard \\xE9\n");
}

TEST_F(InputTest, KeysOutsideTheMapOnlyEcho) {
  // Every code that no row of the map names, in every mode.
  const std::string bound =
      "\t\x1b\x1d"
      "by[]{},.+-aufopgedzclrsvkmntji";
  const int modes[] = {MODE_KEY_POINTS,  MODE_TRACK_SECTION, MODE_DIVE_CLASSES,
                       MODE_TAG_GRAVITY, MODE_SAVE_TRACK,    MODE_SECTION_HISTOGRAMS};
  for (int k = 0; k < 256; ++k) {
    const unsigned char key = static_cast<unsigned char>(k);
    if (bound.find(static_cast<char>(key)) != std::string::npos) continue;
    for (int mode : modes) {
      ASSERT_EQ(keyCommand(key, mode).kind, KEY_NONE) << k;
    }
    app.settings->requests.interactionMode = MODE_KEY_POINTS;
    ASSERT_EQ(keyOutput(key), echo(key)) << k;
  }
  EXPECT_FALSE(app.pictures.recording || app.batch.calibSound || app.batch.findingLunges ||
               app.batch.speedFromSound);
}

TEST_F(InputTest, SoundProcedureKeysSwitchTheirFlagsAndLogs) {
  EXPECT_EQ(keyOutput('z'), echo('z') + "[soundProceduresReady]\n");
  EXPECT_TRUE(app.batch.speedFromSound);
  app.batch.speedFromSound = false;

  EXPECT_EQ(keyOutput('c'), echo('c') + "[openCalibFile speedCal.txt]\n");
  EXPECT_TRUE(app.batch.calibSound);
  EXPECT_EQ(keyOutput('c'), echo('c') + "[closeCalibFile]\n");
  EXPECT_FALSE(app.batch.calibSound);

  // "Lunge mode" in both directions, before the log is opened or closed.
  EXPECT_EQ(keyOutput('l'), echo('l') + "Lunge mode\n[openCalibFile Lunges.txt]\n");
  EXPECT_TRUE(app.batch.findingLunges);
  EXPECT_EQ(keyOutput('l'), echo('l') + "Lunge mode\n[closeCalibFile]\n");
  EXPECT_FALSE(app.batch.findingLunges);

  // Without sound the pass is not asked for and the log is refused: the
  // procedure does not start, and the next key tries again rather than
  // closing a log that never opened.
  inputOps.sound.openCalibFile = [](const char* n) {
    std::fprintf(stderr, "[no sound %s]\n", n);
    return false;
  };
  inputOps.sound.soundProceduresReady = [] {
    std::fprintf(stderr, "[no sound]\n");
    return false;
  };
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(keyOutput('z'), echo('z') + "[no sound]\n");
    EXPECT_FALSE(app.batch.speedFromSound);
    EXPECT_EQ(keyOutput('c'), echo('c') + "[no sound speedCal.txt]\n");
    EXPECT_FALSE(app.batch.calibSound);
    EXPECT_EQ(keyOutput('l'), echo('l') + "Lunge mode\n[no sound Lunges.txt]\n");
    EXPECT_FALSE(app.batch.findingLunges);
  }
}

// A key point that did not reach the file is not announced as saved, and a
// recording whose folder cannot be made does not start (no full screen, no
// writer, no frame).
TEST_F(InputTest, FailedKeyPointAndMissingMovieFolderAreNotTakenForDone) {
  app.settings->requests.interactionMode = MODE_KEY_POINTS;
  spyWritten = false;
  EXPECT_EQ(keyOutput('r'), echo('r') + "[setMaxDepth]\n[saveKeyPoints]\n");

  spyFolderReady = false;
  EXPECT_EQ(keyOutput('v'), echo('v') + "[prepareMovieFolder]\n");
  EXPECT_FALSE(app.pictures.recording);
  EXPECT_EQ(app.pictures.writer, nullptr);
  // The next v tries again.
  spyFolderReady = true;
  EXPECT_EQ(keyOutput('v'), echo('v') + "[prepareMovieFolder]\nRECORDING \n[fullScreen]\n720 480\n");
  EXPECT_TRUE(app.pictures.recording);
}

TEST_F(InputTest, KeyVRecordsAtTheReportedSizeThenAsksFor900By500) {
  // A still's writer is current before recording starts; it is replaced.
  app.pictures.writer = new saveTiff(100, 50);

  // The library still reports the old size right after the full-screen request.
  EXPECT_EQ(keyOutput('v'), echo('v') + "[prepareMovieFolder]\nRECORDING \n[fullScreen]\n720 480\n");
  EXPECT_TRUE(app.pictures.recording);
  EXPECT_EQ(app.window.width, 720);
  EXPECT_EQ(app.window.height, 480);
  ASSERT_NE(app.pictures.writer, nullptr);
  EXPECT_EQ(app.pictures.writer->width, 720);
  EXPECT_EQ(app.pictures.writer->height, 480);

  // The full-screen size arrives through the reshape callback: the writer
  // follows it, so frames are whole windows, not corners of them.
  StreamCapture quiet(2);
  followWindowSize(1600, 1000);
  EXPECT_EQ(quiet.finish(), "");
  ASSERT_NE(app.pictures.writer, nullptr);
  EXPECT_EQ(app.pictures.writer->width, 1600);
  EXPECT_EQ(app.pictures.writer->height, 1000);

  EXPECT_EQ(keyOutput('v'), echo('v') + "[reshapeWindow 900 500]\n");
  EXPECT_FALSE(app.pictures.recording);
  EXPECT_EQ(app.pictures.writer, nullptr);

  // Leaving full screen restores the old size first: the request is repeated
  // until the window is 900 x 500, and then no more.
  StreamCapture err(2);
  followWindowSize(720, 480);
  followWindowSize(900, 500);
  followWindowSize(640, 400);  // a later resize by the user stays
  EXPECT_EQ(err.finish(), "[reshapeWindow 900 500]\n");
}

TEST_F(InputTest, The900By500RequestIsRepeatedOnlyAFewTimes) {
  keyOutput('v');
  keyOutput('v');
  StreamCapture err(2);
  for (int i = 0; i < 10; ++i) followWindowSize(720, 480);  // a size the window keeps
  EXPECT_EQ(err.finish(),
            "[reshapeWindow 900 500]\n[reshapeWindow 900 500]\n"
            "[reshapeWindow 900 500]\n");
}

// ---- pointer ----

TEST(PointerRules, NormalisesPixelsToWindowFractions) {
  struct Case {
    int x, y, w, h;
    float fx, fy;
  } cases[] = {
      {360, 24, 720, 480, 0.5f, 0.95f},  // slider band
      {0, 0, 720, 480, 0.0f, 1.0f},      // top-left corner
      {720, 480, 720, 480, 1.0f, 0.0f},  // bottom-right corner
      {450, 468, 720, 480, 0.625f, 0.025f}, {225, 150, 900, 500, 0.25f, 0.7f},
  };
  for (const Case& c : cases) {
    const PointerFraction p = normalisePointer(c.x, c.y, c.w, c.h);
    EXPECT_FLOAT_EQ(p.fx, c.fx) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p.fy, c.fy) << c.x << "," << c.y;
  }
  EXPECT_EQ(routePress(0.95f), PRESS_SLIDER);
  EXPECT_EQ(routePress(0.9f), PRESS_SLIDER);
  EXPECT_EQ(routePress(normalisePointer(0, 48, 720, 480).fy), PRESS_SLIDER);  // exactly 0.9
  EXPECT_EQ(routePress(normalisePointer(0, 49, 720, 480).fy), PRESS_SCENE);
  EXPECT_EQ(routePress(0.0f), PRESS_SCENE);
}

TEST(PointerRules, DragTurnsTheViewOneDegreePerPixelWithinTheElevationRange) {
  struct Case {
    float startAzim, startElev;
    int dx, dy;
    float azim, elev;
  } cases[] = {
      {0, -75, 30, 20, 30, -55},      // right and down
      {10, -30, -45, -15, -35, -45},  // left and up
      {0, -10, 30, 20, 30, 0},        // stops at 0
      {0, -75, 0, -100, 0, -90},      // 100 pixels up stops at -90
      {350, 0, 20, 0, 370, 0},        // azimuth is not wrapped
  };
  for (const Case& c : cases) {
    const ViewAngles v = applyViewDrag(c.startAzim, c.startElev, 200, 300, 200 + c.dx, 300 + c.dy);
    EXPECT_FLOAT_EQ(v.azim, c.azim);
    EXPECT_FLOAT_EQ(v.elev, c.elev);
  }
}

// ---- mouse callbacks ----

TEST_F(InputTest, PressInTheSliderBandGoesToTheSliderOnly) {
  app.camera.dragX = 7;
  app.camera.dragAzim = 3.0f;
  app.camera.azim = 12.0f;
  // (360, 24): fx 0.5, fy 0.95; the overlay point (80, 114) hits no control.
  EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, 360, 24), "[handleSlider 0.5 0.95 0]\n");
  EXPECT_FALSE(app.hold.buttonHeld);
  EXPECT_EQ(app.hold.control, OVERLAY_NONE);
  EXPECT_EQ(app.camera.dragX, 7);  // no drag anchored
  EXPECT_FLOAT_EQ(app.camera.dragAzim, 3.0f);

  EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, 360, 24), "[handleSlider 0.5 0.95 1]\n");
  EXPECT_FALSE(app.hold.buttonHeld);
}

// Key t shows and hides the angle strips; while they are shown, a press on
// them moves the cursor to the sample under it (and turns no view), and a
// press outside them does what it did before.
TEST_F(InputTest, PressOnTheAngleStripsMovesTheCursor) {
  EXPECT_EQ(keyOutput('t'), echo('t'));
  EXPECT_TRUE(app.view.showAngleStrips);
  delete app.session;
  app.session = new Session(app.settings);  // freed by releaseAppState
  app.session->overview.madeFor = 1000;     // the strips show 1000 samples
  const StripArea area;
  const float middle = (area.left + area.right) / 2.0f;  // sample 500 of 1000
  const float y = (area.bottom + area.top) / 2.0f;
  EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(middle), pixelY(y)),
            "[moveCursorTo " +
                std::to_string(stripSampleAt(area, pixelX(middle) / 4.5f, 120.0f - pixelY(y) / 4.0f,
                                             1000)) +
                "]\n");
  EXPECT_FALSE(app.hold.buttonHeld) << "no view drag starts on the strips";
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(middle), pixelY(y));
  // Below the strips the press is the scene's again.
  EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(middle), pixelY(area.bottom - 5.0f)), "");
  EXPECT_TRUE(app.hold.buttonHeld);
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(middle), pixelY(area.bottom - 5.0f));
  // Hidden strips take no press.
  EXPECT_EQ(keyOutput('t'), echo('t'));
  EXPECT_FALSE(app.view.showAngleStrips);
  EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(middle), pixelY(y)), "");
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(middle), pixelY(y));
}

TEST_F(InputTest, OtherButtonsAreIgnored) {
  EXPECT_EQ(pressOutput(GLUT_RIGHT_BUTTON, GLUT_DOWN, 300, 200), "");
  EXPECT_EQ(pressOutput(GLUT_MIDDLE_BUTTON, GLUT_UP, 360, 24), "");
  EXPECT_FALSE(app.hold.buttonHeld);
  EXPECT_EQ(app.camera.dragX, 0);
}

TEST_F(InputTest, SceneDragTurnsTheView) {
  pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 200);
  EXPECT_TRUE(app.hold.buttonHeld);
  EXPECT_EQ(motionOutput(330, 220), "[handleSlider 0.458333 0.541667 33]\n");
  EXPECT_FLOAT_EQ(app.camera.azim, 30.0f);
  EXPECT_FLOAT_EQ(app.camera.elev, -55.0f);
  motionOutput(330, 100);  // 100 pixels up from the anchor
  EXPECT_FLOAT_EQ(app.camera.elev, -90.0f);
  motionOutput(300, 300);  // 100 pixels down: -75 + 100 stops at 0
  EXPECT_FLOAT_EQ(app.camera.elev, 0.0f);

  // The release anchors at its own place and ends the drag; later motion
  // (another button held) does not turn the view.
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, 300, 300);
  EXPECT_FALSE(app.hold.buttonHeld);
  EXPECT_EQ(app.camera.dragY, 300);
  motionOutput(400, 250);
  EXPECT_FLOAT_EQ(app.camera.azim, 0.0f);
  EXPECT_FLOAT_EQ(app.camera.elev, 0.0f);
}

TEST_F(InputTest, SpeedBarFollowsThePointerAndTheReleaseClearsIt) {
  // Overlay (100, 3): d = -9, value -9 * 9 / 2.
  pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(100), pixelY(3));
  EXPECT_EQ(app.hold.control, OVERLAY_SPEED);
  EXPECT_FLOAT_EQ(app.hold.speed, -40.5f);
  EXPECT_TRUE(app.hold.buttonHeld);

  // Sliding to (120, 3): the value follows, the view does not turn.
  motionOutput(pixelX(120), pixelY(3));
  EXPECT_EQ(app.hold.control, OVERLAY_SPEED);
  EXPECT_FLOAT_EQ(app.hold.speed, 60.5f);
  EXPECT_FLOAT_EQ(app.camera.azim, 0.0f);
  EXPECT_FLOAT_EQ(app.camera.elev, -75.0f);

  app.hold.collectedSteps = 0.7f;
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(120), pixelY(3));
  EXPECT_FLOAT_EQ(app.hold.speed, 0.0f);
  EXPECT_FLOAT_EQ(app.hold.collectedSteps, 0.0f);
  EXPECT_FALSE(app.hold.buttonHeld);
  EXPECT_EQ(app.hold.control, OVERLAY_SPEED);  // kept; moving is what stops the stepping
}

TEST_F(InputTest, PressesOnTheOverlayControlsKeepTheirValues) {
  struct Case {
    float ox, oy;  // overlay units
    int dataState;
    bool spectrogram;
    int op;
    const char* out;  // standard error of the press
  } cases[] = {
      {128, 5, DATA_RAW, false, OVERLAY_ZOOM, ""},
      {128, 4, DATA_RAW, false, OVERLAY_ZOOM, ""},
      {104, 9, DATA_CALIBRATED, false, OVERLAY_ROTATE, "ROTATE 2.5\n"},
      {154, 4, DATA_CALIBRATED, false, OVERLAY_SET_AZIMUTH, "[setTagAzim]\n"},
      {14, 4, DATA_TRACK, true, OVERLAY_REFRESH_SPECT, "[updateSpect]\n"},
      {136, 4, DATA_TRACK, false, OVERLAY_TOGGLE, ""},  // "Set"
  };
  for (const Case& c : cases) {
    app.settings->track.dataState = c.dataState;
    app.settings->sound.showSpectrogram = c.spectrogram;
    app.hold.zoom = app.hold.rotation = 0.0f;
    EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(c.ox), pixelY(c.oy)), c.out)
        << c.ox << "," << c.oy;
    EXPECT_EQ(app.hold.control, c.op) << c.ox << "," << c.oy;
    EXPECT_TRUE(app.hold.buttonHeld);
    pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(c.ox), pixelY(c.oy));
    EXPECT_EQ(app.hold.control, c.op) << "a release keeps the held control";
  }
  // Zoom and rotate values, kept over their release.
  app.settings->track.dataState = DATA_RAW;
  pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(128), pixelY(4));
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(128), pixelY(4));
  EXPECT_FLOAT_EQ(app.hold.zoom, -1.0f);
  app.settings->track.dataState = DATA_CALIBRATED;
  pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(104), pixelY(9));
  pressOutput(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(104), pixelY(9));
  EXPECT_FLOAT_EQ(app.hold.rotation, 2.5f);
}

TEST_F(InputTest, BrightnessGlyphActsAtEveryMotionEvent) {
  app.view.spectBrightness = 1.0f;
  // Upper half of the glyph: lighter at the press and at each of two moves.
  EXPECT_EQ(pressOutput(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(4), pixelY(5)), "Lighter\n");
  motionOutput(pixelX(4) + 1, pixelY(5));
  motionOutput(pixelX(4) + 2, pixelY(5) - 1);
  EXPECT_NEAR(app.view.spectBrightness, 1.12f * 1.12f * 1.12f, 1e-5);
  // A move that leaves the glyph changes nothing more.
  motionOutput(pixelX(40), pixelY(60));
  EXPECT_NEAR(app.view.spectBrightness, 1.12f * 1.12f * 1.12f, 1e-5);
}

// ---- the real main window (Xvfb) ----

namespace {

// Pumps until the main window reports w x h, for at most about 4 s.
bool waitForWindowSize(int w, int h) {
  for (int i = 0; i < 2000; ++i) {
    glutSetWindow(app.mainWindow->windowId);
    if (glutGet(GLUT_WINDOW_WIDTH) == w && glutGet(GLUT_WINDOW_HEIGHT) == h &&
        app.window.width == w && app.window.height == h)
      return true;
    pump(1);
  }
  return false;
}

class InputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    openDefaultMainWindow();
    countReshapes();
    // The window is shown and has reported its size.
    for (int i = 0; i < 1000 && reshapeCount == 0; ++i) pump(1);
    ASSERT_GT(reshapeCount, 0) << "no reshape arrived";
    ASSERT_TRUE(waitForWindowSize(720, 480));
  }
  void TearDown() override { releaseAppState(); }
};

}  // namespace

TEST_F(InputWindowTest, HeldSpeedBarOfPointThreeStepsTheCursorOnceInFiveFrames) {
  glutSetWindow(app.mainWindow->windowId);
  // Press on the speed bar, then hold it at 0.3 (playback stopped).
  mousebutton(GLUT_LEFT_BUTTON, GLUT_DOWN, pixelX(110), pixelY(3));
  ASSERT_EQ(app.hold.control, OVERLAY_SPEED);
  ASSERT_TRUE(app.hold.buttonHeld);
  app.hold.speed = 0.3f;
  const int start = app.session->playback.cursor;
  for (int frame = 1; frame <= 4; ++frame) {
    redraw();
    EXPECT_EQ(app.session->playback.cursor, start) << "frame " << frame;
  }
  redraw();
  EXPECT_EQ(app.session->playback.cursor, start + 1);
  for (int frame = 6; frame <= 9; ++frame) redraw();
  EXPECT_EQ(app.session->playback.cursor, start + 1);
  redraw();
  EXPECT_EQ(app.session->playback.cursor, start + 2);

  // The release stops the stepping.
  mousebutton(GLUT_LEFT_BUTTON, GLUT_UP, pixelX(110), pixelY(3));
  for (int frame = 0; frame < 12; ++frame) redraw();
  EXPECT_EQ(app.session->playback.cursor, start + 2);
}

// ---- held requests on the main window (key v) ----

namespace {

// What the held requests called, and which window was current then.
struct WindowCall {
  std::string what;  // "fullScreen" or "reshape W H"
  int current;       // window id current at the call
};
std::vector<WindowCall> windowCalls;

MainWindowCalls recordingWindowCalls() {
  MainWindowCalls calls;
  calls.fullScreen = [] { windowCalls.push_back({"fullScreen", glutGetWindow()}); };
  calls.reshape = [](int w, int h) {
    windowCalls.push_back(
        {"reshape " + std::to_string(w) + " " + std::to_string(h), glutGetWindow()});
  };
  return calls;
}

class HeldWindowRequestTest : public InputWindowTest {
 protected:
  void SetUp() override {
    InputWindowTest::SetUp();
    if (HasFatalFailure()) return;
    inputOps = defaultInputOps();
    windowCalls.clear();
  }
  void TearDown() override {
    mainWindowCalls = defaultMainWindowCalls();
    InputWindowTest::TearDown();
  }
  // Another window becomes current after the request, as when a callback of
  // the control panel runs later in the same pass over the events.
  static int otherWindowCurrent() {
    glTestWindow();
    return glutGetWindow();
  }
};

}  // namespace

TEST_F(HeldWindowRequestTest, RequestsAreMadeLaterOnTheMainWindowWhicheverWindowIsCurrent) {
  mainWindowCalls = recordingWindowCalls();
  const int mainId = app.mainWindow->windowId;

  glutSetWindow(mainId);  // as in the keyboard callback
  inputOps.window.fullScreen();
  EXPECT_EQ(heldMainWindowRequest(), MAIN_WINDOW_FULL_SCREEN);
  EXPECT_TRUE(windowCalls.empty()) << "the request is held, not made at once";
  const int other = otherWindowCurrent();
  ASSERT_NE(other, mainId);
  glutMainLoopEvent();
  ASSERT_EQ(windowCalls.size(), 1u);
  EXPECT_EQ(windowCalls[0].what, "fullScreen");
  EXPECT_EQ(windowCalls[0].current, mainId);
  EXPECT_EQ(glutGetWindow(), mainId) << "the library's window work follows with the main window";
  EXPECT_EQ(heldMainWindowRequest(), MAIN_WINDOW_NO_REQUEST);

  // Two requests before the timer runs (v pressed twice in one pass): the
  // later one is made, once.
  windowCalls.clear();
  inputOps.window.fullScreen();
  inputOps.window.reshapeWindow(kAfterRecordingWidth, kAfterRecordingHeight);
  otherWindowCurrent();
  for (int i = 0; i < 3; ++i) glutMainLoopEvent();
  ASSERT_EQ(windowCalls.size(), 1u);
  EXPECT_EQ(windowCalls[0].what, "reshape 900 500");
  EXPECT_EQ(windowCalls[0].current, mainId);

  // Nothing held: the timer makes no call.
  windowCalls.clear();
  makeHeldMainWindowRequest(0);
  EXPECT_TRUE(windowCalls.empty());
}

TEST_F(HeldWindowRequestTest, SizeRequestReachesTheMainWindowOnly) {
  glTestWindow();
  const int otherW = glutGet(GLUT_WINDOW_WIDTH), otherH = glutGet(GLUT_WINDOW_HEIGHT);
  glutSetWindow(app.mainWindow->windowId);
  inputOps.window.reshapeWindow(kAfterRecordingWidth, kAfterRecordingHeight);
  otherWindowCurrent();
  EXPECT_TRUE(waitForWindowSize(kAfterRecordingWidth, kAfterRecordingHeight));
  glTestWindow();
  EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), otherW);
  EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), otherH);
}
