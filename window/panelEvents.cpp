/*
 * Turns one control-panel event into changes on the shared settings record and the main window's
 * view. applyPanelEvent logs the id and value to err, records the id, handles category ids above
 * 79, then switches on the id: it writes view or settings fields directly, or passes the value to
 * the helpers for the statistics, plot and pattern groups. Operations on the session, the still
 * and the end of the process are not carried out here but returned as a PanelAction. Many events
 * also set updateRequested so the frame loop notices them.
 */
#include "panelEvents.h"

#include "NumberText.h"
#include "SessionSettings.h"
#include "ViewSettings.h"

namespace {

// True when the chosen entry v is the optional entry at position; an entry
// that is not in the group matches no choice.
bool isEntry(int v, int position) {
  // Checking kPlotAbsent stops an absent entry from ever matching, even if v itself were -1.
  return position != kPlotAbsent && v == position;
}

void choosePlot(SessionSettings* gui, ViewSettings* view, const PlotPositions& p, int v,
                FILE* err) {
  fprintf(err, "Plot Group ");  // the line goes on with the next message
  gui->requests.updateRequested = true;
  // Every plot flag and the spectrogram are cleared first, so the choices exclude each other; for
  // example, v = 1 leaves only plotVertVel set.
  view->plotFreqPitch = false;
  view->plotFreqVertSpeed = false;
  view->plotFreqAccel = false;
  view->plotLatFreq = false;
  view->plotVertVel = false;
  view->plotSpeed = false;
  view->plotVAccel = false;
  view->plotNAccel = false;
  gui->sound.showSpectrogram = false;
  // Entries 0, 1 and 2 are always added first by the panel, so their positions are fixed; the
  // optional entries are matched through the positions in p.
  if (v == 1) {
    fprintf(err, "Vspeed \n");
    view->plotVertVel = true;
  } else if (v == 2) {
    fprintf(err, "Freq Pitch \n");
    view->plotFreqPitch = true;
  } else if (v == 0) {
    fprintf(err, "None \n");
  }
  // The spectrogram entries also need sound; without it, choosing one leaves every plot cleared.
  if (isEntry(v, p.spect) && gui->sound.hasSound) {
    fprintf(err, "Spectrogram \n");
    gui->sound.showSpectrogram = true;
  }
  if (isEntry(v, p.spectSpd) && gui->sound.hasSound) {
    fprintf(err, "Spectrogram Speed\n");
    view->plotSpeed = true;
    gui->sound.showSpectrogram = true;
  }
  if (isEntry(v, p.frqAccel)) view->plotFreqAccel = true;
  if (isEntry(v, p.vAccel)) view->plotVAccel = true;
  if (isEntry(v, p.freqLat)) view->plotLatFreq = true;
}

// Every value logs and requests an update. Only 0 to 3 picks a mode, by indexing two tables whose
// orders must agree; for example, v = 1 gives MODE_TRACK_SECTION and "Save Sections".
void chooseStatistics(SessionSettings* gui, int v, FILE* err) {
  gui->requests.updateRequested = true;
  fprintf(err, "Save group %d\n", v);
  static const int kModes[] = {MODE_KEY_POINTS, MODE_TRACK_SECTION, MODE_SECTION_HISTOGRAMS,
                               MODE_DIVE_CLASSES};
  static const char* const kMessages[] = {"Save Points \n", "Save Sections \n", "Make Histo \n",
                                          "Match Dive \n"};
  // This bound is checked before either table is indexed.
  if (v < 0 || v > 3) return;
  gui->requests.statsModeRequest = true;
  gui->requests.interactionMode = kModes[v];
  fprintf(err, "%s", kMessages[v]);
}

// Values other than 0, 1 and 2 leave examplePart unchanged but still request an update.
void choosePatternPart(SessionSettings* gui, int v, FILE* err) {
  gui->requests.updateRequested = true;
  fprintf(err, "Pattern \n");
  if (v == 0) {
    gui->requests.examplePart = EXAMPLE_DIVE;
    fprintf(err, "Dive \n");
  } else if (v == 1) {
    gui->requests.examplePart = EXAMPLE_START;
    fprintf(err, "Start \n");
  } else if (v == 2) {
    gui->requests.examplePart = EXAMPLE_END;
    fprintf(err, "End \n");
  }
}

}  // namespace

// Only soundRatio 2 maps to entry 0 ("1:1"); any other ratio, not just 1, maps to entry 1.
int soundEntryFor(int soundRatio) {
  return soundRatio == 2 ? 0 : 1;
}

PanelAction applyPanelEvent(SessionSettings* gui, ViewSettings* view,
                            const PlotPositions& positions, int id, int v, const char* outputText,
                            FILE* err) {
  fprintf(err, "GUI ID OPT %d %d\n", id, v);
  gui->requests.lastControlId = id;
  // Ids above 79 count as category buttons: selectedClass = id - 80, so id 83 gives class 3.
  // ID_QUIT (99) also passes this test and sets class 19 before the switch returns PANEL_QUIT.
  if (id > 79) {  // a category button (and "Quit")
    fprintf(err, "GROUP %d \n", id);
    gui->selection.selectedClass = id - ID_CATEGORY_BASE;
    fprintf(err, "Table Index %d\n", gui->selection.selectedClass);
    gui->requests.updateRequested = true;
  }
  switch (id) {
    case ID_SHOW_ANIMAL:
      view->showAnimal = v != 0;
      break;
    case ID_SHOW_FLUKING:
      view->showFluking = v != 0;
      break;
    case ID_NARROW_TRACK:
      view->narrowTrack = v != 0;
      break;
    case ID_SHOW_GRID:
      view->showGrid = v != 0;
      break;
    case ID_SHOW_MARKERS:
      view->showMarkers = v != 0;
      break;
    case ID_ANGLE_STRIPS:
      view->showAngleStrips = v != 0;
      break;
    case ID_MAGNITUDE_STRIPS:
      // Turning the magnitude strips on also turns the angle strips on; clearing them leaves the
      // angle strips as they were.
      view->showMagnitudeStrips = v != 0;
      if (view->showMagnitudeStrips) view->showAngleStrips = true;
      break;
    case ID_NEXT_SUGGESTED:
      return PANEL_NEXT_SUGGESTED;
    case ID_CALIBRATE_SUGGESTED:
      return PANEL_CALIBRATE_SUGGESTED;
    case ID_TRACK_SET:
      gui->track.azimuthFromCursor = true;  // also when the box is cleared
      fprintf(err, "First Azim Set \n");
      break;
    case ID_SAVE_TRACK:
      if (v == 1) {  // clearing the box does nothing
        gui->requests.updateRequested = true;
        gui->requests.interactionMode = MODE_SAVE_TRACK;
        gui->track.dataState = DATA_TRACK;
        fprintf(err, "Save Track \n");
      }
      break;
    case ID_HIDE_CONTROLS:
      view->controlsMode = v != 0 ? CONTROLS_HIDDEN : CONTROLS_SHOWN;
      fprintf(err, "PIC MODE %d\n", view->controlsMode);
      break;
    case ID_SAVE_FILE:
      gui->requests.updateRequested = true;
      gui->requests.saveFileRequest = true;
      fprintf(err, "GUI save track\n");
      break;
    case ID_OUTPUT_FILE: {
      // A null text counts as empty. boundedCopy returning false means the name was cut to
      // kOutputNameSize - 1 characters; newFileRequest is raised either way.
      const char* text = outputText != nullptr ? outputText : "";
      fprintf(err, "FILE %s\n", shownText(text).c_str());
      gui->requests.updateRequested = true;
      if (!boundedCopy(gui->requests.outputName, kOutputNameSize, text)) {
        fprintf(err, "OUTPUT NAME CUT TO %d CHARACTERS: %s\n", kOutputNameSize - 1,
                shownText(gui->requests.outputName).c_str());
      }
      gui->requests.newFileRequest = true;
      break;
    }
    case ID_SAVE_IMAGE:
      fprintf(err, "take picture \n");
      return PANEL_SAVE_IMAGE;
    case ID_SHORT_TRACK:
      view->trackLengthMode = v != 0 ? TRACK_SHORT : TRACK_FULL;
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
    case ID_FIT_AZIMUTH:
      return PANEL_FIT_AZIMUTH;
    case ID_DIVES_AZIMUTH:
      return PANEL_DIVES_AZIMUTH;
    case ID_SPEED_MODEL:
      return PANEL_SPEED_MODEL;
    case ID_STATISTICS:
      chooseStatistics(gui, v, err);
      break;
    case ID_PLOT_OPTIONS:
      choosePlot(gui, view, positions, v, err);
      break;
    case ID_PATTERN_PART:
      choosePatternPart(gui, v, err);
      break;
    case ID_USE_DEPTH:
      gui->selection.useDepth = v != 0;
      break;
    case ID_USE_PITCH:
      gui->selection.usePitch = v != 0;
      break;
    case ID_USE_ROLL:
      gui->selection.useRoll = v != 0;
      break;
    case ID_USE_DAZIM:
      gui->selection.useDAzim = v != 0;
      break;
    case ID_SOUND_RATIO:
      // This mirrors soundEntryFor: entry 0 sets ratio 2 and entry 1 sets ratio 1; any other value
      // is only logged.
      if (v == 0) gui->sound.soundRatio = 2;  // "1:1"
      if (v == 1) gui->sound.soundRatio = 1;  // "1:2"
      fprintf(err, "Sound %d\n", v);
      break;
    case ID_QUIT:
      return PANEL_QUIT;
    default:
      break;
  }
  // Ids that only change fields, and unknown ids, leave nothing for the caller.
  return PANEL_NONE;
}
