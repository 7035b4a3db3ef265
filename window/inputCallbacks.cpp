#include "inputCallbacks.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "SessionSettings.h"
#include "InputOps.h"
#include "NumberText.h"
#include "PanelMaster.h"
#include "appMain.h"
#include "inputRules.h"
#include "overlayCodes.h"
#include "saveTiff.h"
#include "screenGUI.h"

namespace {

// Slider input types of Session::handleSlider.
constexpr int kSliderPress = 0;
constexpr int kSliderRelease = 1;
constexpr int kSliderDrag = 33;

// After recording stops: the 900 x 500 request waits for the window to reach
// that size. Leaving full screen restores the size from before it, so the
// request is repeated from the reshape callback, at most this many times.
constexpr int kReshapeRepeats = 3;
bool afterRecordingResize = false;
int reshapeRepeatsLeft = 0;

void toggleRecording() {
  recording = !recording;
  if (recording) {
    // Without its folder every frame would fail: the recording does not start.
    // It starts after the frames already there, never over them.
    if (!inputOps.prepareMovieFolder(&frameCount)) {
      recording = false;
      return;
    }
    std::fprintf(stderr, "RECORDING \n");
    inputOps.fullScreen();
    // The size as the library reports it at once; the full-screen size
    // arrives later through the reshape callback (followWindowSize).
    winWidth = inputOps.windowWidth();
    winHeight = inputOps.windowHeight();
    std::fprintf(stderr, "%d %d\n", winWidth, winHeight);
    delete pic;  // the writer of an earlier still, if any
    pic = new saveTiff(winWidth, winHeight);
    afterRecordingResize = false;
  } else {
    delete pic;
    pic = nullptr;
    inputOps.reshapeWindow(kAfterRecordingWidth, kAfterRecordingHeight);
    afterRecordingResize = true;
    reshapeRepeatsLeft = kReshapeRepeats;
  }
}

void runKeyCommand(const KeyCommand& c) {
  switch (c.kind) {
    case KEY_NONE:
      break;
    case KEY_TABBING:
      inputOps.tabbing(static_cast<int>(c.value));
      break;
    case KEY_TABSET: {
      const bool flag = c.value != 0.0f;
      inputOps.tabset(flag);
      std::fprintf(stderr, flag ? "TAB Y\n" : "TAB N\n");
      break;
    }
    case KEY_ADVANCE:
      inputOps.advance(static_cast<int>(c.value));
      break;
    case KEY_ZOOM:
      inputOps.changeScale(c.value);
      break;
    case KEY_VOLUME:
      inputOps.volume(c.value);
      break;
    case KEY_ADJUST_FORWARD:
      inputOps.adjustForward();
      break;
    case KEY_UNDO_ADJUSTMENT:
      inputOps.undoLastAdjustment();
      break;
    case KEY_FIT_TO_FIXES:
      inputOps.fitToFixes();
      break;
    case KEY_GEOREF_POINT:
      inputOps.writeGeorefPoint();
      break;
    case KEY_GEOREF_POINTS:
      inputOps.writeGeorefPoints();
      inputOps.printWTK(1, "out.wtk");
      inputOps.printWTK(50, "out_s.wtk");
      break;
    case KEY_GEO_LAT_LON:
      inputOps.printGeoLatLon(c.value);
      break;
    case KEY_CLIP_END:
      inputOps.clipEnd();
      break;
    case KEY_APPLY_SPEED_FROM_SOUND:
      inputOps.applySpeedFromSound();
      break;
    case KEY_SPEED_FROM_SOUND:
      // Run by the next frame; without sound the key says so and nothing moves.
      speedFromSound = inputOps.soundProceduresReady();
      break;
    case KEY_SPEED_CALIBRATION:
      calibSound = !calibSound;
      if (calibSound) {
        calibSound = inputOps.openCalibFile(kSpeedCalibrationLog);
      } else {
        inputOps.closeCalibFile();
      }
      break;
    case KEY_LUNGE_SEARCH:
      findingLunges = !findingLunges;
      std::fprintf(stderr, "Lunge mode\n");
      if (findingLunges) {
        findingLunges = inputOps.openCalibFile(kLungeLog);
      } else {
        inputOps.closeCalibFile();
      }
      break;
    case KEY_SAVE_SECTION:
      inputOps.saveTrackSection();
      break;
    case KEY_SAVE_KEY_POINT:
      inputOps.setMaxDepth();
      if (inputOps.saveKeyPoints()) std::fprintf(stderr, "Saving point << \n");
      break;
    case KEY_HIRES_STILL:
      inputOps.saveHiResFrame();
      break;
    case KEY_RECORDING:
      toggleRecording();
      break;
    case KEY_WTK_SECTION:
      inputOps.printWTKsection(c.value);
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
  runKeyCommand(keyCommand(key, guiStruct->requests.interactionMode));
}

void mousebutton(int button, int state, int x, int y) {
  PanelMaster::wake();
  if (button != GLUT_LEFT_BUTTON) return;
  const PointerFraction p = normalisePointer(x, y, winWidth, winHeight);
  const bool press = state == GLUT_DOWN;

  if (routePress(p.fy) == PRESS_SCENE) {
    // Anchor of a view drag (on presses and releases alike).
    bstartX = x;
    bstartY = y;
    startAzim = azim;
    startElev = elev;
    if (press) moving = true;
  } else if (press) {
    // The slider band: offered to the time slider, also while it is hidden.
    inputOps.handleSlider(p.fx, p.fy, kSliderPress);
  }

  if (state == GLUT_UP) {
    moving = false;  // stops the held overlay control of the frame loop
    Dt = 0.0f;
    sumDt = 0.0f;
    inputOps.handleSlider(p.fx, p.fy, kSliderRelease);
    return;  // OP, Sc and Rot stay as they were
  }
  if (!press || screenButtons == nullptr) return;

  // The overlay buttons and spectrogram glyphs act inside the hit test.
  const float value = screenButtons->mouseAction(p.fx, p.fy, OP);
  switch (OP) {
    case OVERLAY_SPEED:
      Dt = value;
      break;
    case OVERLAY_ZOOM:
      Sc = value;
      break;
    case OVERLAY_ROTATE:
      Rot = value;
      break;
    case OVERLAY_SET_AZIMUTH:
      inputOps.setTagAzim();
      break;
    case OVERLAY_REFRESH_SPECT:
      inputOps.updateSpect();
      break;
    default:  // OVERLAY_NONE, OVERLAY_TOGGLE
      break;
  }
}

void motion(int x, int y) {
  PanelMaster::wake();
  const PointerFraction p = normalisePointer(x, y, winWidth, winHeight);
  inputOps.handleSlider(p.fx, p.fy, kSliderDrag);
  // A drag that stays on a control acts again at every event.
  float value = 0.0f;
  if (screenButtons != nullptr) {
    value = screenButtons->mouseAction(p.fx, p.fy, OP);
  } else {
    OP = OVERLAY_NONE;
  }
  if (OP == OVERLAY_SPEED) {
    Dt = value;  // the speed follows the pointer along the bar
  } else if (moving) {
    const ViewAngles v = applyViewDrag(startAzim, startElev, bstartX, bstartY, x, y);
    azim = v.azim;
    elev = v.elev;
  }
}

void followWindowSize(int w, int h) {
  if (recording && pic != nullptr && (pic->width != w || pic->height != h)) {
    delete pic;
    pic = new saveTiff(w, h);
  }
  if (!afterRecordingResize) return;
  if (w == kAfterRecordingWidth && h == kAfterRecordingHeight) {
    afterRecordingResize = false;
  } else if (reshapeRepeatsLeft > 0) {
    --reshapeRepeatsLeft;
    inputOps.reshapeWindow(kAfterRecordingWidth, kAfterRecordingHeight);
  } else {
    afterRecordingResize = false;
  }
}
