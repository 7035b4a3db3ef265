#include "inputCallbacks.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "AppState.h"
#include "InputOps.h"
#include "NumberText.h"
#include "PanelMaster.h"
#include "SessionSettings.h"
#include "inputRules.h"
#include "Session.h"
#include "overlayCodes.h"
#include "sceneRules.h"
#include "saveTiff.h"
#include "screenGUI.h"

namespace {

// Slider input types of Scene::handleSlider.
constexpr int kSliderPress = 0;
constexpr int kSliderRelease = 1;
constexpr int kSliderDrag = 33;

// After recording stops: the 900 x 500 request waits for the window to reach
// that size. Leaving full screen restores the size from before it, so the
// request is repeated from the reshape callback, at most this many times.
constexpr int kReshapeRepeats = 3;

void toggleRecording() {
  Pictures& p = app.pictures;
  WindowSize& win = app.window;
  p.recording = !p.recording;
  if (p.recording) {
    // Without its folder every frame would fail: the recording does not start.
    // It starts after the frames already there, never over them.
    if (!inputOps.pictures.prepareMovieFolder(&p.nextFrame)) {
      p.recording = false;
      return;
    }
    std::fprintf(stderr, "RECORDING \n");
    inputOps.window.fullScreen();
    // The size as the library reports it at once; the full-screen size
    // arrives later through the reshape callback (followWindowSize).
    win.width = inputOps.window.windowWidth();
    win.height = inputOps.window.windowHeight();
    std::fprintf(stderr, "%d %d\n", win.width, win.height);
    delete p.writer;  // the writer of an earlier still, if any
    p.writer = new saveTiff(win.width, win.height);
    p.resizeAfterRecording = false;
  } else {
    delete p.writer;
    p.writer = nullptr;
    inputOps.window.reshapeWindow(kAfterRecordingWidth, kAfterRecordingHeight);
    p.resizeAfterRecording = true;
    p.resizeRepeatsLeft = kReshapeRepeats;
  }
}

void runKeyCommand(const KeyCommand& c) {
  switch (c.kind) {
    case KEY_NONE:
      break;
    case KEY_TABBING:
      inputOps.cursor.tabbing(static_cast<int>(c.value));
      break;
    case KEY_TABSET: {
      const bool flag = c.value != 0.0f;
      inputOps.cursor.tabset(flag);
      std::fprintf(stderr, flag ? "TAB Y\n" : "TAB N\n");
      break;
    }
    case KEY_ADVANCE:
      inputOps.cursor.advance(static_cast<int>(c.value));
      break;
    case KEY_ZOOM:
      inputOps.pictures.changeScale(c.value);
      break;
    case KEY_VOLUME:
      inputOps.cursor.volume(c.value);
      break;
    case KEY_ADJUST_FORWARD:
      inputOps.georef.adjustForward();
      break;
    case KEY_UNDO_ADJUSTMENT:
      inputOps.georef.undoLastAdjustment();
      break;
    case KEY_FIT_TO_FIXES:
      inputOps.georef.fitToFixes();
      break;
    case KEY_GEOREF_POINT:
      inputOps.georef.writeGeorefPoint();
      break;
    case KEY_GEOREF_POINTS:
      inputOps.georef.writeGeorefPoints();
      inputOps.cursor.printWTK(1, "out.wtk");
      inputOps.cursor.printWTK(50, "out_s.wtk");
      break;
    case KEY_GEO_LAT_LON:
      inputOps.georef.printGeoLatLon(c.value);
      break;
    case KEY_CLIP_END:
      inputOps.cursor.clipEnd();
      break;
    case KEY_APPLY_SPEED_FROM_SOUND:
      inputOps.sound.applySpeedFromSound();
      break;
    case KEY_SPEED_FROM_SOUND:
      // Run by the next frame; without sound the key says so and nothing moves.
      app.batch.speedFromSound = inputOps.sound.soundProceduresReady();
      break;
    case KEY_SPEED_CALIBRATION: {
      bool& on = app.batch.calibSound;
      on = !on;
      if (on) {
        on = inputOps.sound.openCalibFile(kSpeedCalibrationLog);
      } else {
        inputOps.sound.closeCalibFile();
      }
      break;
    }
    case KEY_LUNGE_SEARCH: {
      bool& on = app.batch.findingLunges;
      on = !on;
      std::fprintf(stderr, "Lunge mode\n");
      if (on) {
        on = inputOps.sound.openCalibFile(kLungeLog);
      } else {
        inputOps.sound.closeCalibFile();
      }
      break;
    }
    case KEY_SAVE_SECTION:
      inputOps.sampleFile.saveTrackSection();
      break;
    case KEY_SAVE_KEY_POINT:
      inputOps.sampleFile.setMaxDepth();
      if (inputOps.sampleFile.saveKeyPoints()) std::fprintf(stderr, "Saving point << \n");
      break;
    case KEY_HIRES_STILL:
      inputOps.pictures.saveHiResFrame();
      break;
    case KEY_RECORDING:
      toggleRecording();
      break;
    case KEY_WTK_SECTION:
      inputOps.cursor.printWTKsection(c.value);
      break;
    case KEY_ANGLE_STRIPS:
      app.view.showAngleStrips = !app.view.showAngleStrips;
      break;
    case KEY_NEXT_SUGGESTION:
      inputOps.georef.nextSuggestion();
      break;
    case KEY_CALIBRATE_SUGGESTED:
      inputOps.georef.calibrateOnSuggested();
      break;
  }
}

}  // namespace

void handleKey(unsigned char key, int, int) {
  PanelMaster::wake();  // a resting frame loop draws again
  // Control keys (Tab, Escape, Ctrl+]) and bytes beyond ASCII are shown as
  // \xNN, never written raw to the console.
  const char typed = static_cast<char>(key);
  std::fprintf(stderr, "KeyBoard %s\n", shownText(&typed, &typed + 1).c_str());
  runKeyCommand(keyCommand(key, app.settings->requests.interactionMode));
}

void mousebutton(int button, int state, int x, int y) {
  PanelMaster::wake();
  if (button != GLUT_LEFT_BUTTON) return;
  const PointerFraction p = normalisePointer(x, y, app.window.width, app.window.height);
  const bool press = state == GLUT_DOWN;
  OverlayHold& hold = app.hold;

  // A press on the angle strips moves the cursor to the sample under it.
  if (press && app.view.showAngleStrips && app.session != nullptr) {
    const int sample = stripSampleAt(StripArea(), p.fx * kOverlayUnitsAcross, p.fy * kOverlayUnitsUp,
                                     app.session->overview.madeFor);
    if (sample >= 0) {
      inputOps.cursor.moveCursorTo(sample);
      return;
    }
  }

  if (routePress(p.fy) == PRESS_SCENE) {
    // Anchor of a view drag (on presses and releases alike).
    ViewCamera& camera = app.camera;
    camera.dragX = x;
    camera.dragY = y;
    camera.dragAzim = camera.azim;
    camera.dragElev = camera.elev;
    if (press) hold.buttonHeld = true;
  } else if (press) {
    // The slider band: offered to the time slider, also while it is hidden.
    inputOps.cursor.handleSlider(p.fx, p.fy, kSliderPress);
  }

  if (state == GLUT_UP) {
    hold.buttonHeld = false;  // stops the held overlay control of the frame loop
    hold.speed = 0.0f;
    hold.collectedSteps = 0.0f;
    inputOps.cursor.handleSlider(p.fx, p.fy, kSliderRelease);
    return;  // the control, zoom and rotation stay as they were
  }
  if (!press || app.overlay == nullptr) return;

  // The overlay buttons and spectrogram glyphs act inside the hit test.
  const float value = app.overlay->mouseAction(p.fx, p.fy, hold.control);
  switch (hold.control) {
    case OVERLAY_SPEED:
      hold.speed = value;
      break;
    case OVERLAY_ZOOM:
      hold.zoom = value;
      break;
    case OVERLAY_ROTATE:
      hold.rotation = value;
      break;
    case OVERLAY_SET_AZIMUTH:
      inputOps.georef.setTagAzim();
      break;
    case OVERLAY_REFRESH_SPECT:
      inputOps.sound.updateSpect();
      break;
    default:  // OVERLAY_NONE, OVERLAY_TOGGLE
      break;
  }
}

void motion(int x, int y) {
  PanelMaster::wake();
  const PointerFraction p = normalisePointer(x, y, app.window.width, app.window.height);
  inputOps.cursor.handleSlider(p.fx, p.fy, kSliderDrag);
  OverlayHold& hold = app.hold;
  // A drag that stays on a control acts again at every event.
  float value = 0.0f;
  if (app.overlay != nullptr) {
    value = app.overlay->mouseAction(p.fx, p.fy, hold.control);
  } else {
    hold.control = OVERLAY_NONE;
  }
  if (hold.control == OVERLAY_SPEED) {
    hold.speed = value;  // the speed follows the pointer along the bar
  } else if (hold.buttonHeld) {
    ViewCamera& c = app.camera;
    const ViewAngles v = applyViewDrag(c.dragAzim, c.dragElev, c.dragX, c.dragY, x, y);
    c.azim = v.azim;
    c.elev = v.elev;
  }
}

void followWindowSize(int w, int h) {
  Pictures& p = app.pictures;
  if (p.recording && p.writer != nullptr && (p.writer->width != w || p.writer->height != h)) {
    delete p.writer;
    p.writer = new saveTiff(w, h);
  }
  if (!p.resizeAfterRecording) return;
  if (w == kAfterRecordingWidth && h == kAfterRecordingHeight) {
    p.resizeAfterRecording = false;
  } else if (p.resizeRepeatsLeft > 0) {
    --p.resizeRepeatsLeft;
    inputOps.window.reshapeWindow(kAfterRecordingWidth, kAfterRecordingHeight);
  } else {
    p.resizeAfterRecording = false;
  }
}
