// Calls of the entry point and the frame loop into code that is not written
// yet: the overlay controls and information, picture capture, the cursor and
// request handling and the sound procedures.
//
// Each function stands where the real call goes and says what it will do.
// Until then it does nothing; where a result is needed it returns the value
// meaning "nothing happened" (documented per function). When the operation is
// written, the body becomes the call and the function may be inlined away.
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

// ---- sound procedures ----

// Will be wp->calcSpeedSound(); returns 0 (nothing logged) until then.
int seamCalcSpeedSound(whalePath* wp);
// Will be wp->updateTrackSpeed(); returns false (finished) until then.
bool seamUpdateTrackSpeed(whalePath* wp);
// Will be wp->saveSpdFromSound().
void seamSaveSpdFromSound(whalePath* wp);
// Will be wp->getLunge(); returns 0 (not done) until then.
int seamGetLunge(whalePath* wp);
// Will be wp->closeCalibFile().
void seamCloseCalibFile(whalePath* wp);
// Will be wp->openCalibFile(name): opens the speed-calibration or lunge log.
void seamOpenCalibFile(whalePath* wp, const char* name);
// Will be wp->applySpeedFromSound(): the flow-noise speed becomes the track's.
void seamApplySpeedFromSound(whalePath* wp);
// Refreshes the spectrogram at the cursor and its flow-noise speed values
// (while the panel is shown); will be wp->updateSpect(), which adds the lunge
// filter.
void seamUpdateSpect(whalePath* wp);
