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

int seamCalcSpeedSound(whalePath*) {
  return 0;
}
bool seamUpdateTrackSpeed(whalePath*) {
  return false;
}
void seamSaveSpdFromSound(whalePath*) {}
int seamGetLunge(whalePath*) {
  return 0;
}
void seamCloseCalibFile(whalePath*) {}
void seamOpenCalibFile(whalePath*, const char*) {}
void seamApplySpeedFromSound(whalePath*) {}
void seamUpdateSpect(whalePath* wp) {
  // The spectrogram and its flow-noise speed at the cursor; the lunge filter
  // over the new speed values joins with the sound procedures.
  if (wp == nullptr || !wp->gui->showSpectrogram) return;
  requestOps.spectrogramUpdateAll(*wp, wp->cursorTime);
  requestOps.spectrogramCalcSpeed(*wp);
}
