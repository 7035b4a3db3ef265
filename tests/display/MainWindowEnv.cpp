// The program's main window in a display test (see MainWindowEnv.h).
#include "MainWindowEnv.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include "GLUTWindow.h"
#include "SessionSettings.h"
#include "appMain.h"
#include "saveTiff.h"
#include "screenGUI.h"
#include "Session.h"

int reshapeCount = 0;

void openDefaultMainWindow() {
  resetAppGlobals();
  gWhalePath = new Session(guiStruct);  // defaults only: no data set
  openMainWindow();
}

void releaseAppGlobals() {
  delete pic;
  pic = nullptr;
  delete screenButtons;
  screenButtons = nullptr;
  if (mainWindow != nullptr) {
    delete mainWindow;
    mainWindow = nullptr;
    glutMainLoopEvent();
  }
  delete gWhalePath;
  gWhalePath = nullptr;
  delete guiStruct;
  guiStruct = nullptr;
}

void pump(int passes) {
  for (int i = 0; i < passes; ++i) {
    glutMainLoopEvent();
    myGlutIdle();
    usleep(2000);
  }
}

void countingAspect(int w, int h) {
  ++reshapeCount;
  aspect(w, h);
}

void countReshapes() {
  reshapeCount = 0;
  mainWindow->glutReshapeFunc(countingAspect);
}
