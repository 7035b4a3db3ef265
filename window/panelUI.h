// The "Control Panel" window: view switches, the output file name, the
// picture and file buttons, the statistics mode, the plot choice, the sound
// ratio, one button per annotation category and, for raw sensor data, the
// buttons that build a new track and the tag azimuth (readout and typed
// value). Every control reports to handleGLUIEvent with its id; checkboxes
// and radio groups share the panel's live value (PanelState::liveValue),
// except the "Sound" group (soundChoice) and the "Speed Model" group
// (speedModelChoice).
#pragma once

#include "panelEvents.h"

class PanelWindow;
class Session;
struct SessionSettings;
struct ViewSettings;

constexpr int kOutputFileSize = 200;     // "Output File:" text, 199 characters
constexpr int kTagAzimuthTextSize = 32;  // typed tag azimuth, 31 characters

// The state of the panel (app.panel, AppState.h): what its controls act on
// and the live values they show and write.
struct PanelState {
  SessionSettings* settings = nullptr;  // the shared record
  ViewSettings* view = nullptr;         // the main window's view
  Session* session = nullptr;           // the central object
  PanelWindow* window = nullptr;        // the "Control Panel" window
  // Live value of every checkbox and radio group: holds the value of the
  // control that fired (0/1, or the position of the chosen entry) inside the
  // callback; buttons leave it as it was.
  int liveValue = 0;
  // Live value of the "Sound" group: the position of the entry shown, set from
  // the shared record's soundRatio when the panel is built.
  int soundChoice = 1;
  // Live value of the "Speed Model" group: 0 the animal's model, 1 the depth
  // rate (SPEED_MODEL_*), set from the shared record when the panel is built.
  int speedModelChoice = 0;
  char outputFile[kOutputFileSize] = {};          // live text of "Output File:"
  char tagAzimuthText[kTagAzimuthTextSize] = {};  // live text of the typed tag azimuth
  PlotPositions plots;  // positions of the optional "Plot Options" entries
};

// The callback of every control.
void handleGLUIEvent(int id);

class panelUI {
 public:
  // Builds the panel beside the main window (windowId), hands myGlutIdle to
  // it and enters the event loop; does not return.
  void setupUI(int windowId, SessionSettings* gui, ViewSettings* view, Session* track);

  // Everything of setupUI before the event loop: the window, its controls,
  // the main graphics window and the first sync of the live values.
  void buildPanel(int windowId, SessionSettings* gui, ViewSettings* view, Session* track);
  // Adds the controls to win, in order, for the data set gui describes, makes
  // gui and view what they act on and records the "Plot Options" positions.
  // Needs no display.
  void addControls(PanelWindow* win, SessionSettings* gui, ViewSettings* view);
  // Registers myGlutIdle through the panel and enters the event loop.
  void runLoop();
};
