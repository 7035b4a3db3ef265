// The "Control Panel" window: view switches, the output file name, the
// picture and file buttons, the statistics mode, the plot choice, the sound
// ratio, one button per annotation category and, for raw sensor data, the
// buttons that build a new track and the tag azimuth (readout and typed value). Every control reports to handleGLUIEvent
// with its id; checkboxes and radio groups share the live value opt, except
// the "Sound" group (soundChoice).
#pragma once

class PanelWindow;
class Session;
struct SessionSettings;

constexpr int kOutputFileSize = 200;  // "Output File:" text, 199 characters

// ---- state of the panel (live for the whole process) ----
extern SessionSettings* parms;     // the shared record
extern Session* TrackGUI;  // the central object
extern PanelWindow* ui;      // the "Control Panel" window
// Live value of every checkbox and radio group: holds the value of the
// control that fired (0/1, or the position of the chosen entry) inside the
// callback; buttons leave it as it was.
extern int opt;
// Live value of the "Sound" group: the position of the entry shown, set from
// the shared record's soundRatio when the panel is built.
extern int soundChoice;
extern char OutputFile[kOutputFileSize];  // live text of "Output File:"
constexpr int kTagAzimuthTextSize = 32;  // typed tag azimuth, 31 characters
extern char TagAzimuthText[kTagAzimuthTextSize];  // live text of the typed tag azimuth
// Positions of the optional "Plot Options" entries, or kPlotAbsent.
extern int p_freq_lat, p_frq_accel, p_v_accel, p_spect, p_spect_spd;

// The callback of every control.
void handleGLUIEvent(int id);

class panelUI {
 public:
  // Builds the panel beside the main window (windowId), hands myGlutIdle to
  // it and enters the event loop; does not return.
  void setupUI(int windowId, SessionSettings* gui, Session* track);

  // Everything of setupUI before the event loop: the window, its controls,
  // the main graphics window and the first sync of the live values.
  void buildPanel(int windowId, SessionSettings* gui, Session* track);
  // Adds the controls to win, in order, for the data set gui describes, and
  // records the "Plot Options" positions. Needs no display.
  void addControls(PanelWindow* win, SessionSettings* gui);
  // Registers myGlutIdle through the panel and enters the event loop.
  void runLoop();
};
