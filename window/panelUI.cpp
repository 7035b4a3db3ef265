/*
 * Builds the control panel window and carries out its events. buildPanel stores the session,
 * settings and view in app.panel, creates the window, lays out the controls through addControls
 * and links the panel to the main graphics window; runLoop then installs the idle handler and
 * enters the GLUT loop. Every control calls handleGLUIEvent with its id. That function picks the
 * right live value, lets applyPanelEvent change the shared record and view, then performs the
 * returned action on the session, the still capture or the process. The plot entry positions
 * recorded during layout are what applyPanelEvent later matches plot choices against.
 */
#include "panelUI.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppState.h"
#include "NumberText.h"
#include "PanelMaster.h"
#include "PanelWindow.h"
#include "Session.h"
#include "SessionSettings.h"
#include "appMain.h"
#include "panelEvents.h"
#include "stillCapture.h"

namespace {

constexpr int kPanelX = 1000;           // pixels, screen position of the panel
constexpr int kPanelY = 0;
constexpr int kOutputFieldWidth = 200;  // pixels
constexpr int kAzimuthFieldWidth = 80;  // pixels

// Adds the next "Plot Options" entry and returns its position.
int addPlotEntry(PanelWindow* win, int group, const char* label) {
  // A negative control index means the entry was not made; it is then recorded as absent so that
  // no choice can match it.
  const int control = win->addRadioButton(group, label);
  return control >= 0 ? win->control(control).position : kPlotAbsent;
}

// The tag azimuth readout's value: track 1's azimuth now.
void tagAzimuthReadout(char* buf, int size) {
  // Without a session the readout says "not calibrated"; either way the text is bounded by size.
  if (app.panel.session != nullptr) {
    app.panel.session->tagAzimuthText(buf, size);
  } else {
    snprintf(buf, static_cast<size_t>(size), "not calibrated");
  }
}

}  // namespace

void handleGLUIEvent(int id) {
  PanelState& p = app.panel;
  // Events that arrive before the settings and view are stored do nothing.
  if (p.settings == nullptr || p.view == nullptr) return;
  // The "Sound" group has a live value of its own: it shows the program's
  // playback ratio from the first frame, not whatever the last control left.
  const int value = id == ID_SOUND_RATIO ? p.soundChoice
                    : id == ID_SPEED_MODEL ? p.speedModelChoice
                                           : p.liveValue;
  // The session may be null; each session action is then skipped, while the field changes made by
  // applyPanelEvent still happen.
  Session* session = p.session;
  switch (applyPanelEvent(p.settings, p.view, p.plots, id, value, p.outputFile, stderr)) {
    case PANEL_TOGGLE_GEOREF:
      if (session != nullptr) session->toggleGeoref();
      break;
    case PANEL_OPTIMIZE:
      if (session != nullptr) session->Optimize();
      break;
    case PANEL_DRIFT:
      if (session != nullptr) session->driftToFixes();
      break;
    case PANEL_SAVE_IMAGE:
      saveImage();
      break;
    case PANEL_TYPE_AZIMUTH:
      if (session != nullptr) session->typeTagAzimuth(p.tagAzimuthText);
      break;
    case PANEL_FIT_AZIMUTH:
      if (session != nullptr) session->fitTagAzimuth();
      break;
    case PANEL_DIVES_AZIMUTH:
      if (session != nullptr) session->diveTagAzimuth();
      break;
    case PANEL_SPEED_MODEL:
      // When chooseSpeedModel refuses, the radio value is put back to the model the settings still
      // hold; for example, a refused switch to Depth Rate returns it to 0 while speedModel is the
      // animal's.
      if (session != nullptr &&
          !session->chooseSpeedModel(value == 1 ? SPEED_MODEL_DEPTH_RATE : SPEED_MODEL_ANIMAL))
        p.speedModelChoice = p.settings->track.speedModel == SPEED_MODEL_DEPTH_RATE ? 1 : 0;
      break;
    case PANEL_NEXT_SUGGESTED:
      if (session != nullptr) session->nextSuggestion();
      break;
    case PANEL_CALIBRATE_SUGGESTED:
      if (session != nullptr) session->calibrateOnSuggested();
      break;
    case PANEL_QUIT:
      // Quit ends the process with status 0 from inside the callback.
      exit(0);
    case PANEL_NONE:
      break;
  }
}

void panelUI::addControls(PanelWindow* win, SessionSettings* gui, ViewSettings* view) {
  PanelState& p = app.panel;
  p.settings = gui;
  p.view = view;
  // The positions are reset so that entries from an earlier layout never match; optional entries
  // not added below stay kPlotAbsent.
  p.plots = PlotPositions();
  int* live = &p.liveValue;  // shared by every checkbox and radio group but "Sound"
  const int top = kPanelTopLevel;

  const int viewing = win->addPanel(top, "Viewing Options", true);
  win->addCheckbox(viewing, "Show Animal", live, ID_SHOW_ANIMAL, handleGLUIEvent);
  win->addCheckbox(viewing, "Show Fluking", live, ID_SHOW_FLUKING, handleGLUIEvent);
  win->addCheckbox(viewing, "Narrow Track", live, ID_NARROW_TRACK, handleGLUIEvent);
  win->addCheckbox(viewing, "Show Grid", live, ID_SHOW_GRID, handleGLUIEvent);
  win->addCheckbox(viewing, "Hide Controls", live, ID_HIDE_CONTROLS, handleGLUIEvent);
  win->addCheckbox(viewing, "Short Track", live, ID_SHORT_TRACK, handleGLUIEvent);
  // The markers checkbox is made only when the record has markers.
  if (gui->contents.hasMarkers)
    win->addCheckbox(viewing, "Show Markers", live, ID_SHOW_MARKERS, handleGLUIEvent);
  win->addCheckbox(viewing, "Angle Strips", live, ID_ANGLE_STRIPS, handleGLUIEvent);
  win->addCheckbox(viewing, "|A| |M| Strips", live, ID_MAGNITUDE_STRIPS, handleGLUIEvent);
  win->addSeparator(top);

  const int field = win->addEditText(top, "Output File:", p.outputFile, kOutputFileSize,
                                     ID_OUTPUT_FILE, handleGLUIEvent);
  win->setWidth(field, kOutputFieldWidth);
  win->addButton(top, "Save Image", ID_SAVE_IMAGE, handleGLUIEvent);
  win->addButton(top, "Save File", ID_SAVE_FILE, handleGLUIEvent);
  win->addSeparator(top);

  const int statistics = win->addRollout(top, "Statistics", false);
  const int data = win->addPanel(statistics, "Data", true);
  // The button order gives positions 0, 1 and 2, which chooseStatistics maps to modes and messages
  // by index.
  const int statsGroup = win->addRadioGroup(data, live, ID_STATISTICS, handleGLUIEvent);
  win->addRadioButton(statsGroup, "Save Points ");
  win->addRadioButton(statsGroup, "Save Sections");
  win->addRadioButton(statsGroup, "Section Histos");

  const int plots = win->addPanel(top, "Plot Options", true);
  const int plotGroup = win->addRadioGroup(plots, live, ID_PLOT_OPTIONS, handleGLUIEvent);
  // These three entries fix positions 0 to 2, which choosePlot tests directly; the order of the
  // optional entries below decides their positions.
  win->addRadioButton(plotGroup, "None");
  win->addRadioButton(plotGroup, "Plot Vert Vel");
  win->addRadioButton(plotGroup, "Plot Frq Ptch");
  if (gui->contents.hasFrameData == 1) {
    p.plots.freqLat = addPlotEntry(win, plotGroup, "Plot Lat Freq");
    p.plots.frqAccel = addPlotEntry(win, plotGroup, "Plot Frq Accel");
    p.plots.vAccel = addPlotEntry(win, plotGroup, "Plot V Accel");
  }
  if (gui->sound.hasSound) p.plots.spect = addPlotEntry(win, plotGroup, "Sound Spectrogram");
  // Spect + Speed needs both frame data and sound.
  if (gui->contents.hasFrameData == 1 && gui->sound.hasSound) {
    p.plots.spectSpd = addPlotEntry(win, plotGroup, "Spect + Speed");
  }

  if (gui->sound.hasSound) {
    const int sound = win->addRollout(top, "Sound", false);
    // The group's own value is set from the current ratio before the group is made, so the panel
    // shows the program's ratio from the start, apart from liveValue.
    p.soundChoice = soundEntryFor(gui->sound.soundRatio);
    const int ratio = win->addRadioGroup(sound, &p.soundChoice, ID_SOUND_RATIO, handleGLUIEvent);
    win->addRadioButton(ratio, "1:1");
    win->addRadioButton(ratio, "1:2");
  }

  if (gui->contents.hasCategories) {
    const int recorder = win->addRollout(top, "Pattern Recorder", false);
    int count = gui->contents.categoryCount;
    // The count is clamped to the names array, so a larger categoryCount reads no further.
    if (count > kMaxCategories) count = kMaxCategories;
    for (int i = 0; i < count; ++i) {
      // The names are bounded by their buffers; read no further.
      char name[kCategoryNameSize + 1] = {};
      // Copying kCategoryNameSize bytes into a zeroed buffer one byte longer keeps the name
      // terminated, even when its stored buffer is full.
      memcpy(name, gui->contents.categoryNames[i], kCategoryNameSize);
      if (i >= kMaxCategoryButtons) {
        // Its id would be the id of "Quit".
        fprintf(stderr, "CATEGORY %s HAS NO BUTTON (at most %d)\n", shownText(name).c_str(),
                kMaxCategoryButtons);
        continue;
      }
      fprintf(stderr, "CAT NAME %s\n", shownText(name).c_str());
      win->addButton(recorder, name, ID_CATEGORY_BASE + i, handleGLUIEvent);
    }
  }

  // The track-building controls are made only for raw data, so their events come only in that data
  // state.
  if (gui->track.dataState == DATA_RAW) {
    const int newTrack = win->addRollout(top, "Create New Track", false);
    win->addSeparator(top);
    win->addButton(newTrack, "Toggle Georef", ID_TOGGLE_GEOREF, handleGLUIEvent);
    win->addButton(newTrack, "Fit Fixes", ID_FIT_FIXES, handleGLUIEvent);
    win->addButton(newTrack, "Drift to Fixes", ID_DRIFT_TO_FIXES, handleGLUIEvent);
    win->addCheckbox(newTrack, "Track Set", live, ID_TRACK_SET, handleGLUIEvent);
    win->addCheckbox(newTrack, "Save Track", live, ID_SAVE_TRACK, handleGLUIEvent);
    win->addButton(newTrack, "Next Suggested", ID_NEXT_SUGGESTED, handleGLUIEvent);
    win->addButton(newTrack, "Calibrate on Suggested", ID_CALIBRATE_SUGGESTED, handleGLUIEvent);

    // Shown from the start: the value from the first frame after a calibration.
    const int azimuth = win->addPanel(top, "Tag Azimuth", true);
    win->addReadout(azimuth, "Now:", tagAzimuthReadout);
    const int typed = win->addEditText(azimuth, "Set (deg):", p.tagAzimuthText, kTagAzimuthTextSize,
                                       ID_TAG_AZIMUTH, handleGLUIEvent);
    win->setWidth(typed, kAzimuthFieldWidth);
    // The azimuth found from the record: fitted to the fixes, or read from the dives.
    win->addButton(azimuth, "Fit Azimuth", ID_FIT_AZIMUTH, handleGLUIEvent);
    win->addButton(azimuth, "Azimuth from Dives", ID_DIVES_AZIMUTH, handleGLUIEvent);

    // The speed dead reckoning uses (section 9.4 of the guide); the animal's
    // model, as before, is the first entry.
    const int speed = win->addPanel(top, "Speed Model", true);
    // As with Sound, the value is set from the settings before the group is made; handleGLUIEvent
    // restores it the same way after a refusal.
    p.speedModelChoice = gui->track.speedModel == SPEED_MODEL_DEPTH_RATE ? 1 : 0;
    const int models = win->addRadioGroup(speed, &p.speedModelChoice, ID_SPEED_MODEL, handleGLUIEvent);
    win->addRadioButton(models, "Animal Model");
    win->addRadioButton(models, "Depth Rate");
  }

  win->addSeparator(top);
  win->addButton(top, "Quit", ID_QUIT, handleGLUIEvent);
}

void panelUI::buildPanel(int windowId, SessionSettings* gui, ViewSettings* view, Session* track) {
  PanelState& p = app.panel;
  p.session = track;
  p.settings = gui;
  p.view = view;
  p.window = PanelMaster::createWindow("Control Panel", kPanelX, kPanelY);
  // If the window cannot be made, nothing is laid out, but the stored session, settings and view
  // stay set.
  if (p.window == nullptr) return;
  addControls(p.window, gui, view);
  // This runs only after every control exists: the panel is linked to the main window, then this
  // panel's and all panels' live values are synced.
  p.window->setMainGfxWindow(windowId);
  p.window->syncLive();
  PanelMaster::syncLiveAll();
}

void panelUI::runLoop() {
  // The loop rests while nothing moves and no input comes.
  PanelMaster::setIdleFunc(myGlutIdle, frameLoopMoving);
  glutMainLoop();
}

void panelUI::setupUI(int windowId, SessionSettings* gui, ViewSettings* view, Session* track) {
  // The panel must be built before the loop starts, since the idle handler and events work on the
  // panel state built here.
  buildPanel(windowId, gui, view, track);
  runLoop();
}
