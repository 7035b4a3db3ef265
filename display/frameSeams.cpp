/*
 * Each function forwards one call of the entry point or frame loop to the central object, the
 * overlay controls or the picture writer. The calls stay separate functions so that their count
 * and order can be checked. Only the drawing, frame-saving and spectrogram forwards do nothing on
 * null; every other forward dereferences its object, so callers must pass a non-null one.
 */
#include "frameSeams.h"

#include "GUIstruct.h"
#include "RequestOps.h"
#include "saveTiff.h"
#include "screenGUI.h"
#include "whalePath.h"

int seamAdvance(whalePath* wp, int k) {
  return wp->advance(k);
}
void seamChangePlayRate(whalePath* wp, float factor) {
  wp->changePlayRate(factor);
}
void seamUpdate(whalePath* wp) {
  wp->Update();
}
// The step of 1 and the name "out.wtk" are fixed here, so callers choose neither.
void seamPrintWTK(whalePath* wp) {
  wp->PrintWTK(1, "out.wtk");
}

void seamDrawScreenInfo(whalePath* wp) {
  if (wp != nullptr) wp->drawScreenInfo();
}
screenGUI* seamMakeScreenGUI(GUIstruct* gui, float width, float height) {
  return new screenGUI(gui, width, height);
}
void seamDrawScreenGUI(screenGUI* buttons) {
  if (buttons != nullptr) buttons->Draw();
}
void seamSaveFrame(saveTiff* pic, int frame) {
  if (pic != nullptr) pic->saveFrame(frame);
}

int seamCalcSpeedSound(whalePath* wp) {
  return wp->calcSpeedSound();
}
bool seamUpdateTrackSpeed(whalePath* wp) {
  return wp->updateTrackSpeed();
}
void seamSaveSpdFromSound(whalePath* wp) {
  wp->saveSpdFromSound();
}
int seamGetLunge(whalePath* wp) {
  return wp->getLunge();
}
void seamCloseCalibFile(whalePath* wp) {
  wp->closeCalibFile();
}
bool seamOpenCalibFile(whalePath* wp, const char* name) {
  return wp->openCalibFile(name);
}
void seamApplySpeedFromSound(whalePath* wp) {
  wp->applySpeedFromSound();
}
void seamUpdateSpect(whalePath* wp) {
  // The spectrogram, its flow-noise speed values and the lunge filter at the
  // cursor (only while the panel is shown).
  if (wp != nullptr) wp->updateSpect();
}
