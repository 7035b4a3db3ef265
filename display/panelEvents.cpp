/*
 * Turns one event of the control panel (a control id and its value) into changes of the shared GUI
 * record, logging each step to err. Events that need work outside the record, such as a picture,
 * georeferencing, fitting, drift, azimuth entry or quitting, return a PanelAction for the caller
 * to carry out. Every other event only changes the record and returns PANEL_NONE. The plot,
 * statistics and pattern groups each go through their own helper.
 */
#include "panelEvents.h"

#include "GUIstruct.h"
#include "NumberText.h"

namespace {

// True when the chosen entry v is the optional entry at position; an entry
// that is not in the group matches no choice.
bool isEntry(int v, int position) {
  // A group without this entry holds kPlotAbsent, so no value of v can match it.
  return position != kPlotAbsent && v == position;
}

void choosePlot(GUIstruct* gui, const PlotPositions& p, int v, FILE* err) {
  fprintf(err, "Plot Group ");  // the line goes on with the next message
  // Every plot flag and the spectrogram are cleared first, so only the flags of the chosen entry
  // stay set; a v that matches no entry leaves all of them off.
  gui->updateRequested = true;
  gui->plotFreqPitch = false;
  gui->plotFreqVertSpeed = false;
  gui->plotFreqAccel = false;
  gui->plotLatFreq = false;
  gui->plotVertVel = false;
  gui->plotSpeed = false;
  gui->plotVAccel = false;
  gui->plotNAccel = false;
  gui->showSpectrogram = false;
  if (v == 1) {
    fprintf(err, "Vspeed \n");
    gui->plotVertVel = true;
  } else if (v == 2) {
    fprintf(err, "Freq Pitch \n");
    gui->plotFreqPitch = true;
  } else if (v == 0) {
    fprintf(err, "None \n");
  }
  // The two spectrogram entries take effect only with sound; without it, choosing them leaves
  // every plot off.
  if (isEntry(v, p.spect) && gui->hasSound) {
    fprintf(err, "Spectrogram \n");
    gui->showSpectrogram = true;
  }
  if (isEntry(v, p.spectSpd) && gui->hasSound) {
    fprintf(err, "Spectrogram Speed\n");
    gui->plotSpeed = true;
    gui->showSpectrogram = true;
  }
  // These entries need no sound and log no name.
  if (isEntry(v, p.frqAccel)) gui->plotFreqAccel = true;
  if (isEntry(v, p.vAccel)) gui->plotVAccel = true;
  if (isEntry(v, p.freqLat)) gui->plotLatFreq = true;
}

void chooseStatistics(GUIstruct* gui, int v, FILE* err) {
  gui->updateRequested = true;
  fprintf(err, "Save group %d\n", v);
  static const int kModes[] = {MODE_KEY_POINTS, MODE_TRACK_SECTION, MODE_SECTION_HISTOGRAMS,
                               MODE_DIVE_CLASSES};
  static const char* const kMessages[] = {"Save Points \n", "Save Sections \n", "Make Histo \n",
                                          "Match Dive \n"};
  // A v outside 0 ... 3 still raises the update and logs the group, but leaves the mode unchanged;
  // v = 1, for example, gives MODE_TRACK_SECTION and "Save Sections".
  if (v < 0 || v > 3) return;
  gui->statsModeRequest = true;
  gui->interactionMode = kModes[v];
  fprintf(err, "%s", kMessages[v]);
}

void choosePatternPart(GUIstruct* gui, int v, FILE* err) {
  gui->updateRequested = true;
  fprintf(err, "Pattern \n");
  // A v outside 0 ... 2 leaves the chosen part unchanged.
  if (v == 0) {
    gui->examplePart = EXAMPLE_DIVE;
    fprintf(err, "Dive \n");
  } else if (v == 1) {
    gui->examplePart = EXAMPLE_START;
    fprintf(err, "Start \n");
  } else if (v == 2) {
    gui->examplePart = EXAMPLE_END;
    fprintf(err, "End \n");
  }
}

}  // namespace

// The reverse of the ID_SOUND_RATIO case: ratio 2 gives entry 0 ("1:1"), and any other ratio gives
// entry 1.
int soundEntryFor(int soundRatio) {
  return soundRatio == 2 ? 0 : 1;
}

PanelAction applyPanelEvent(GUIstruct* gui, const PlotPositions& positions, int id, int v,
                            const char* outputText, FILE* err) {
  fprintf(err, "GUI ID OPT %d %d\n", id, v);
  gui->lastControlId = id;
  // This runs before the switch, so a button above 79 that also has a case below gets both the
  // class and that case's action.
  if (id > 79) {  // a category button (and "Quit")
    fprintf(err, "GROUP %d \n", id);
    gui->selectedClass = id - ID_CATEGORY_BASE;
    fprintf(err, "Table Index %d\n", gui->selectedClass);
    gui->updateRequested = true;
  }
  switch (id) {
    case ID_SHOW_ANIMAL:
      gui->showAnimal = v != 0;
      break;
    case ID_SHOW_FLUKING:
      gui->showFluking = v != 0;
      break;
    case ID_NARROW_TRACK:
      gui->narrowTrack = v != 0;
      break;
    case ID_SHOW_GRID:
      gui->showGrid = v != 0;
      break;
    case ID_SHOW_MARKERS:
      gui->showMarkers = v != 0;
      break;
    case ID_TRACK_SET:
      gui->azimuthFromCursor = true;  // also when the box is cleared
      fprintf(err, "First Azim Set \n");
      break;
    case ID_SAVE_TRACK:
      if (v == 1) {  // clearing the box does nothing
        gui->updateRequested = true;
        gui->interactionMode = MODE_SAVE_TRACK;
        gui->dataState = DATA_TRACK;
        fprintf(err, "Save Track \n");
      }
      break;
    case ID_HIDE_CONTROLS:
      gui->controlsMode = v != 0 ? CONTROLS_HIDDEN : CONTROLS_SHOWN;
      fprintf(err, "PIC MODE %d\n", gui->controlsMode);
      break;
    case ID_SAVE_FILE:
      gui->updateRequested = true;
      gui->saveFileRequest = true;
      fprintf(err, "GUI save track\n");
      break;
    case ID_OUTPUT_FILE: {
      // A null text is taken as empty; the new-file request is raised even when the name had to be
      // cut.
      const char* text = outputText != nullptr ? outputText : "";
      fprintf(err, "FILE %s\n", shownText(text).c_str());
      gui->updateRequested = true;
      if (!boundedCopy(gui->outputName, kOutputNameSize, text)) {
        fprintf(err, "OUTPUT NAME CUT TO %d CHARACTERS: %s\n", kOutputNameSize - 1,
                shownText(gui->outputName).c_str());
      }
      gui->newFileRequest = true;
      break;
    }
    // The cases that return an action leave updateRequested unchanged; the caller does the work.
    case ID_SAVE_IMAGE:
      fprintf(err, "take picture \n");
      return PANEL_SAVE_IMAGE;
    case ID_SHORT_TRACK:
      gui->trackLengthMode = v != 0 ? TRACK_SHORT : TRACK_FULL;
      break;
    case ID_TOGGLE_GEOREF:
      fprintf(err, "toggle geo \n");
      return PANEL_TOGGLE_GEOREF;
    case ID_FIT_FIXES:
      fprintf(err, "fit to fixes \n");
      return PANEL_OPTIMIZE;
    case ID_DRIFT_TO_FIXES:
      fprintf(err, "drift to fixes \n");
      return PANEL_DRIFT;
    case ID_TAG_AZIMUTH:
      return PANEL_TYPE_AZIMUTH;
    case ID_STATISTICS:
      chooseStatistics(gui, v, err);
      break;
    case ID_PLOT_OPTIONS:
      choosePlot(gui, positions, v, err);
      break;
    case ID_PATTERN_PART:
      choosePatternPart(gui, v, err);
      break;
    case ID_USE_DEPTH:
      gui->useDepth = v != 0;
      break;
    case ID_USE_PITCH:
      gui->usePitch = v != 0;
      break;
    case ID_USE_ROLL:
      gui->useRoll = v != 0;
      break;
    case ID_USE_DAZIM:
      gui->useDAzim = v != 0;
      break;
    case ID_SOUND_RATIO:
      // Any other v leaves the ratio unchanged but is still logged.
      if (v == 0) gui->soundRatio = 2;  // "1:1"
      if (v == 1) gui->soundRatio = 1;  // "1:2"
      fprintf(err, "Sound %d\n", v);
      break;
    case ID_QUIT:
      return PANEL_QUIT;
    default:
      break;
  }
  return PANEL_NONE;
}
