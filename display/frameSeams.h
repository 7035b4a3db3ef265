// The calls of the entry point and the frame loop into the central object:
// the overlay controls and information, picture capture, the cursor and
// request handling and the sound procedures.
//
// Each is one small function, so that the frame loop's tests can count and
// order its calls; every one now forwards to the real operation.
#pragma once

class saveTiff;
class screenGUI;
class whalePath;
struct GUIstruct;

// ---- cursor, playback and requests ----

// wp->advance(k): moves the cursor by k samples and returns the new cursor,
// or -1 when the end of the track was passed.
int seamAdvance(whalePath* wp, int k);
// wp->changePlayRate(factor).
void seamChangePlayRate(whalePath* wp, float factor);
// wp->Update(): carries out the requests raised in the shared record.
void seamUpdate(whalePath* wp);
// wp->PrintWTK(1, "out.wtk") (which itself does nothing).
void seamPrintWTK(whalePath* wp);

// ---- scene, overlay and pictures ----

// Will be wp->drawScreenInfo(): the overlay information and strip charts.
void seamDrawScreenInfo(whalePath* wp);
// new screenGUI(gui, width, height) (overlay space width x height).
screenGUI* seamMakeScreenGUI(GUIstruct* gui, float width, float height);
// buttons->Draw(): the overlay controls (nothing for null).
void seamDrawScreenGUI(screenGUI* buttons);
// pic->saveFrame(frame): one movie frame from the back buffer (nothing without a writer).
void seamSaveFrame(saveTiff* pic, int frame);

// ---- sound procedures (wp->calcSpeedSound() and so on) ----

// One calibration step at the cursor; 1 when a line was logged.
int seamCalcSpeedSound(whalePath* wp);
// One speed-from-sound step; false when the pass is finished.
bool seamUpdateTrackSpeed(whalePath* wp);
// Writes "SpdFromSnd.txt".
void seamSaveSpdFromSound(whalePath* wp);
// One lunge-search step; 1 when the cursor is deeper than 5 m.
int seamGetLunge(whalePath* wp);
// Closes the speed-calibration or lunge log.
void seamCloseCalibFile(whalePath* wp);
// Opens the speed-calibration or lunge log anew.
bool seamOpenCalibFile(whalePath* wp, const char* name);
// The flow-noise speed becomes the track's over the section up to the cursor.
void seamApplySpeedFromSound(whalePath* wp);
// Refreshes the spectrogram at the cursor, its flow-noise speed values and the
// lunge filter (while the panel is shown).
void seamUpdateSpect(whalePath* wp);
