#include "frameSeams.h"

int seamAdvance(whalePath*, int) {
  return -1;
}
void seamChangePlayRate(whalePath*, float) {}
void seamUpdate(whalePath*) {}
void seamPrintWTK(whalePath*) {}

void seamDrawScreenInfo(whalePath*) {}
screenGUI* seamMakeScreenGUI(GUIstruct*, float, float) {
  return nullptr;
}
void seamDrawScreenGUI(screenGUI*) {}
void seamSaveFrame(saveTiff*, int) {}

void seamRegisterInputCallbacks() {}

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
