// The operations that the keyboard and mouse callbacks of the main window
// call: those of the session and its scene (app.session, app.scene), the zoom
// and the stills of the entry point, and the few window requests of key v.
//
// They are reached through one table of plain functions, `inputOps`, grouped
// by concern, so that what each key and each press calls, with which
// arguments and in which order, can be checked with recording stand-ins and
// without a display. The program never changes the table: its entries
// (defaultInputOps) make the real calls.
#pragma once

// Cursor, playback and dive list.
struct CursorOps {
  void (*tabbing)(int k) = nullptr;     // next (+1) or previous (-1) dive or marker
  void (*tabset)(bool flag) = nullptr;  // mark the current dive, go to the next
  int (*advance)(int k) = nullptr;      // cursor += k samples; -1 past the end
  void (*clipEnd)() = nullptr;          // the track ends at the cursor
  void (*volume)(float step) = nullptr;
  void (*printWTK)(int step, const char* name) = nullptr;  // does nothing
  void (*printWTKsection)(float t) = nullptr;              // does nothing
  // Time slider: fx, fy window fractions; type 0 press, 1 release, 33 drag.
  void (*handleSlider)(float fx, float fy, int type) = nullptr;
  // A click on the angle strips: the cursor to that sample (within its reach).
  void (*moveCursorTo)(int sample) = nullptr;
};

// Tag frame and georeferencing.
struct GeorefOps {
  void (*setTagAzim)() = nullptr;
  void (*adjustForward)() = nullptr;
  void (*undoLastAdjustment)() = nullptr;
  void (*fitToFixes)() = nullptr;  // Session::fit_197a
  void (*writeGeorefPoint)() = nullptr;
  void (*writeGeorefPoints)() = nullptr;
  void (*printGeoLatLon)(float step) = nullptr;  // samples per row
  void (*nextSuggestion)() = nullptr;        // the next suggested level stretch
  void (*calibrateOnSuggested)() = nullptr;  // calibrate on the chosen one
};

// Sound procedures.
struct SoundOps {
  void (*applySpeedFromSound)() = nullptr;
  bool (*openCalibFile)(const char* name) = nullptr;  // false: no sound, not started
  void (*closeCalibFile)() = nullptr;
  bool (*soundProceduresReady)() = nullptr;  // false: no sound (said once on the console)
  void (*updateSpect)() = nullptr;
};

// The numbered sample file.
struct SampleFileOps {
  void (*saveTrackSection)() = nullptr;
  void (*setMaxDepth)() = nullptr;
  bool (*saveKeyPoints)() = nullptr;  // true when the key point reached the file
};

// The view zoom and the pictures.
struct PictureOps {
  void (*changeScale)(float f) = nullptr;  // view zoom factor
  void (*saveHiResFrame)() = nullptr;      // "test.tif"
  // The folder of the movie frames; false: no recording. Raises *nextFrame
  // past the frames already there.
  bool (*prepareMovieFolder)(int* nextFrame) = nullptr;
};

// The main window (key v).
struct WindowOps {
  void (*fullScreen)() = nullptr;  // request full screen (held, see below)
  int (*windowWidth)() = nullptr;  // pixels, as the library reports it now
  int (*windowHeight)() = nullptr;
  void (*reshapeWindow)(int w, int h) = nullptr;  // request a w x h pixel window (held)
};

struct InputOps {
  CursorOps cursor;
  GeorefOps georef;
  SoundOps sound;
  SampleFileOps sampleFile;
  PictureOps pictures;
  WindowOps window;
};

// The table of the real operations.
InputOps defaultInputOps();

// The table in use; starts as defaultInputOps().
extern InputOps inputOps;

// ---- held requests on the main window (key v) ----
//
// The windowing library carries out full-screen and size requests later, at
// the end of its pass over the pending events, and its full-screen switch
// (either way) acts on the window that is current at that moment, not on the
// one the request was made on. Any callback of that pass on another window
// (the control panel's reshape when it fits its controls, a click on it) makes
// that window current: the panel would fill the screen and the main window
// would keep its size while the library takes it for full screen. So the real
// table does not make these requests at once: it holds the latest one and
// makes it from a zero-delay timer, which the library runs after the pass's
// callbacks and right before that work, with the main window made current.

enum MainWindowRequest {
  MAIN_WINDOW_NO_REQUEST = 0,
  MAIN_WINDOW_FULL_SCREEN,
  MAIN_WINDOW_SIZE,  // width x height pixels
};

// Holds request r (w x h pixels for MAIN_WINDOW_SIZE, otherwise unused) in
// place of any held one and sets the timer, unless it is set already. Needs
// the windowing library started.
void holdMainWindowRequest(MainWindowRequest r, int w, int h);

// The held request; MAIN_WINDOW_NO_REQUEST once the timer has made it.
MainWindowRequest heldMainWindowRequest();

// The timer callback (value unused): makes the main window current and makes
// the held request on it; drops it when there is no main window.
void makeHeldMainWindowRequest(int value);

// What makeHeldMainWindowRequest calls on the current (main) window: the
// library's full-screen request and the main window's size request. Tests put
// stand-ins here.
struct MainWindowCalls {
  void (*fullScreen)() = nullptr;
  void (*reshape)(int w, int h) = nullptr;
};
MainWindowCalls defaultMainWindowCalls();
extern MainWindowCalls mainWindowCalls;
