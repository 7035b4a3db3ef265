// The operations that the keyboard and mouse callbacks of the main window
// call: those of the central object (gWhalePath), the zoom and the still of
// the entry point, and the few window requests of key v.
//
// They are reached through one table of plain functions, `inputOps`, so that
// what each key and each press calls, with which arguments and in which order,
// can be checked with recording stand-ins and without a display. The program
// never changes the table: its entries (defaultInputOps) make the real calls.
#pragma once

struct InputOps {
  // ---- cursor, playback and dive list ----
  void (*tabbing)(int k) = nullptr;     // next (+1) or previous (-1) dive or marker
  void (*tabset)(bool flag) = nullptr;  // mark the current dive, go to the next
  int (*advance)(int k) = nullptr;      // cursor += k samples; -1 past the end
  void (*clipEnd)() = nullptr;          // the track ends at the cursor
  void (*volume)(float step) = nullptr;
  void (*printWTK)(int step, const char* name) = nullptr;  // does nothing
  void (*printWTKsection)(float t) = nullptr;              // does nothing
  // Time slider: fx, fy window fractions; type 0 press, 1 release, 33 drag.
  void (*handleSlider)(float fx, float fy, int type) = nullptr;

  // ---- tag frame and georeferencing ----
  void (*setTagAzim)() = nullptr;
  void (*adjustForward)() = nullptr;
  void (*undoLastAdjustment)() = nullptr;
  void (*fitToFixes)() = nullptr;  // whalePath::fit_197a
  void (*writeGeorefPoint)() = nullptr;
  void (*writeGeorefPoints)() = nullptr;
  void (*printGeoLatLon)(float step) = nullptr;  // samples per row

  // ---- sound procedures ----
  void (*applySpeedFromSound)() = nullptr;
  void (*openCalibFile)(const char* name) = nullptr;
  void (*closeCalibFile)() = nullptr;
  void (*updateSpect)() = nullptr;

  // ---- numbered sample file ----
  void (*saveTrackSection)() = nullptr;
  void (*setMaxDepth)() = nullptr;
  void (*saveKeyPoints)() = nullptr;

  // ---- entry point and pictures ----
  void (*changeScale)(float f) = nullptr;  // view zoom factor
  void (*saveHiResFrame)() = nullptr;      // "test.tif"

  // ---- main window (key v) ----
  void (*fullScreen)() = nullptr;  // request full screen
  int (*windowWidth)() = nullptr;  // pixels, as the library reports it now
  int (*windowHeight)() = nullptr;
  void (*reshapeWindow)(int w, int h) = nullptr;  // request a w x h pixel window
};

// The table of the real operations.
InputOps defaultInputOps();

// The table in use; starts as defaultInputOps().
extern InputOps inputOps;
