// The decisions of the keyboard and mouse callbacks of the main window, kept
// free of the window and of GL: which command a key stands for, where a
// pointer lies as fractions of the window, what a press is aimed at, and how a
// drag turns the view.
#pragma once

// ---- keys ----

// What a key does (see keyCommand for the keys).
enum KeyCommandKind {
  KEY_NONE = 0,         // only the "KeyBoard" echo
  KEY_TABBING,          // Session::tabbing(value): next (+1) or previous (-1) dive or marker
  KEY_TABSET,           // Session::tabset(value != 0), then "TAB Y" / "TAB N"
  KEY_ADVANCE,          // Session::advance(value) samples
  KEY_ZOOM,             // changeScale(value)
  KEY_VOLUME,           // Session::volume(value)
  KEY_ADJUST_FORWARD,   // Session::adjustForward
  KEY_UNDO_ADJUSTMENT,  // Session::undoLastAdjustment
  KEY_FIT_TO_FIXES,     // Session::fit_197a
  KEY_GEOREF_POINT,     // Session::writeGeorefPoint
  KEY_GEOREF_POINTS,    // Session::writeGeorefPoints, then PrintWTK twice
  KEY_GEO_LAT_LON,      // Session::printGeoLatLon(value) samples per row
  KEY_CLIP_END,         // Session::clipEnd
  KEY_APPLY_SPEED_FROM_SOUND,  // Session::applySpeedFromSound
  KEY_SPEED_FROM_SOUND,        // a speed-from-sound pass at the next frame
  KEY_SPEED_CALIBRATION,       // speed calibration on/off, log "speedCal.txt"
  KEY_LUNGE_SEARCH,            // lunge search on/off, log "Lunges.txt"
  KEY_SAVE_SECTION,            // Session::saveTrackSection (track-section mode)
  KEY_SAVE_KEY_POINT,          // setMaxDepth, then saveKeyPoints (key-point mode)
  KEY_HIRES_STILL,             // saveHiResFrame: "test.tif"
  KEY_RECORDING,               // movie recording on/off
  KEY_WTK_SECTION,             // Session::PrintWTKsection(value) (does nothing)
  KEY_ANGLE_STRIPS,            // the angle strips on/off (ViewSettings::showAngleStrips)
  KEY_NEXT_SUGGESTION,         // Session::nextSuggestion: the next suggested level stretch
  KEY_CALIBRATE_SUGGESTED      // Session::calibrateOnSuggested
};

struct KeyCommand {
  KeyCommandKind kind = KEY_NONE;
  float value = 0.0f;  // the argument named for the kind above
};

// The command of a key (its character code) in an interaction mode
// (MODE_* code). Letters are bound in lower case only; key r depends on the
// mode (a section in MODE_TRACK_SECTION, a key point in MODE_KEY_POINTS,
// nothing in any other mode).
KeyCommand keyCommand(unsigned char key, int interactionMode);

// Log file names of the sound procedures switched by keys c and l.
constexpr const char* kSpeedCalibrationLog = "speedCal.txt";
constexpr const char* kLungeLog = "Lunges.txt";

// Window size after a recording stops, pixels.
constexpr int kAfterRecordingWidth = 900;
constexpr int kAfterRecordingHeight = 500;

// ---- pointer ----

// A pointer position as fractions of the window: fx from the left edge (0)
// to the right edge (1), fy from the bottom edge (0) to the top edge (1).
struct PointerFraction {
  float fx = 0.0f;
  float fy = 0.0f;
};

// Pixel (x, y), origin at the top-left corner of a w x h window, as fractions.
PointerFraction normalisePointer(int x, int y, int w, int h);

// What a left press is aimed at: the time slider in the top tenth of the
// window (fy >= 0.9), else the scene and the overlay controls.
enum PressTarget { PRESS_SCENE = 0, PRESS_SLIDER = 1 };
PressTarget routePress(float fy);

// View angles in degrees: azimuth about the vertical axis, elevation about x.
struct ViewAngles {
  float azim = 0.0f;
  float elev = 0.0f;
};

// The view after a drag from pixel (startX, startY), where the view was
// (startAzim, startElev), to pixel (x, y): one degree per pixel, right turns
// azim up, down turns elev up; elev is held within -90 ... 0.
ViewAngles applyViewDrag(float startAzim, float startElev, int startX, int startY, int x, int y);
