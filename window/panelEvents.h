// What one control-panel event does to the shared record and the main
// window's view, without a window: the messages, the fields it writes and the
// requests it raises. Operations on
// the central object, the still and the end of the process are returned as an
// action for the caller to carry out.
#pragma once

#include <cstdio>

struct SessionSettings;
struct ViewSettings;

// Control ids of the panel.
enum {
  ID_SHOW_ANIMAL = 0,
  ID_SHOW_FLUKING = 1,
  ID_NARROW_TRACK = 2,
  ID_SHOW_GRID = 4,
  ID_SHOW_MARKERS = 5,
  ID_TRACK_SET = 8,
  ID_SAVE_TRACK = 9,
  ID_HIDE_CONTROLS = 10,
  ID_SAVE_FILE = 11,
  ID_OUTPUT_FILE = 12,
  ID_SAVE_IMAGE = 13,
  ID_SHORT_TRACK = 14,
  ID_ANGLE_STRIPS = 16,        // "Angle Strips"
  ID_MAGNITUDE_STRIPS = 17,    // "|A| |M| Strips"
  ID_NEXT_SUGGESTED = 18,      // "Next Suggested"
  ID_CALIBRATE_SUGGESTED = 19, // "Calibrate on Suggested"
  ID_TOGGLE_GEOREF = 27,
  ID_FIT_FIXES = 30,
  ID_DRIFT_TO_FIXES = 31,
  ID_TAG_AZIMUTH = 32,  // the typed tag azimuth
  ID_FIT_AZIMUTH = 36,     // "Fit Azimuth": the tag azimuth fitted to the fixes
  ID_DIVES_AZIMUTH = 37,   // "Azimuth from Dives"
  ID_STATISTICS = 40,
  ID_PLOT_OPTIONS = 50,
  ID_PATTERN_PART = 60,  // no control carries 60 ... 64
  ID_USE_DEPTH = 61,
  ID_USE_PITCH = 62,
  ID_USE_ROLL = 63,
  ID_USE_DAZIM = 64,
  ID_SOUND_RATIO = 70,
  ID_SPEED_MODEL = 71,   // "Speed Model": 0 the animal's model, 1 the depth rate
  ID_CATEGORY_BASE = 80,  // category i has 80 + i
  ID_QUIT = 99
};

// Category buttons made at most: ids 80 ... 98, never the id of "Quit".
constexpr int kMaxCategoryButtons = ID_QUIT - ID_CATEGORY_BASE;

// Position of an optional "Plot Options" entry that is not in the group.
constexpr int kPlotAbsent = -1;

// Positions of the optional "Plot Options" entries (kPlotAbsent when absent).
struct PlotPositions {
  int freqLat = kPlotAbsent;   // "Plot Lat Freq"
  int frqAccel = kPlotAbsent;  // "Plot Frq Accel"
  int vAccel = kPlotAbsent;    // "Plot V Accel"
  int spect = kPlotAbsent;     // "Sound Spectrogram"
  int spectSpd = kPlotAbsent;  // "Spect + Speed"
};

enum PanelAction {
  PANEL_NONE = 0,
  PANEL_TOGGLE_GEOREF,  // Session::toggleGeoref
  PANEL_OPTIMIZE,       // Session::Optimize
  PANEL_DRIFT,          // Session::driftToFixes
  PANEL_SAVE_IMAGE,     // the still of "Save Image"
  PANEL_TYPE_AZIMUTH,   // Session::typeTagAzimuth with the typed text
  PANEL_FIT_AZIMUTH,    // Session::fitTagAzimuth
  PANEL_DIVES_AZIMUTH,  // Session::diveTagAzimuth
  PANEL_SPEED_MODEL,    // Session::chooseSpeedModel with the entry chosen
  PANEL_NEXT_SUGGESTED,       // Session::nextSuggestion
  PANEL_CALIBRATE_SUGGESTED,  // Session::calibrateOnSuggested
  PANEL_QUIT            // end the process with status 0
};

// Position of the "Sound" entry that stands for a playback ratio: 0 "1:1"
// (soundRatio 2, every second value), 1 "1:2" (soundRatio 1, every value).
int soundEntryFor(int soundRatio);

// Handles the event of control id with the shared live value v and the text
// of the "Output File:" field on the shared record gui and the view; messages
// go to err. Returns what is left for the caller to do.
PanelAction applyPanelEvent(SessionSettings* gui, ViewSettings* view,
                            const PlotPositions& positions, int id, int v, const char* outputText,
                            FILE* err);
