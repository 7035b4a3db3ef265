// The program's main window in a display test (see MainWindowEnv.h).
#include "MainWindowEnv.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include "AppState.h"
#include "GLUTWindow.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "appMain.h"
#include "saveTiff.h"
#include "screenGUI.h"

int reshapeCount = 0;

void openDefaultMainWindow() {
  resetAppState();
  app.session = new Session(app.settings);  // defaults only: no data set
  openMainWindow();
}

void releaseAppState() {
  delete app.pictures.writer;
  app.pictures.writer = nullptr;
  delete app.overlay;
  app.overlay = nullptr;
  if (app.mainWindow != nullptr) {
    delete app.mainWindow;
    app.mainWindow = nullptr;
    // One event-loop pass right after the delete lets the windowing library process the window's
    // close before the remaining objects are freed.
    glutMainLoopEvent();
  }
  delete app.scene;
  app.scene = nullptr;
  delete app.session;
  app.session = nullptr;
  delete app.settings;
  app.settings = nullptr;
}

void pump(int passes) {
  for (int i = 0; i < passes; ++i) {
    glutMainLoopEvent();
    myGlutIdle();
    // A 2 ms pause ends each pass, so 10 passes take at least 20 ms.
    usleep(2000);
  }
}

void countingAspect(int w, int h) {
  ++reshapeCount;
  // Passes the size on, so the window still reshapes as the program does.
  aspect(w, h);
}

void countReshapes() {
  reshapeCount = 0;
  // Needs an open main window, as after openDefaultMainWindow.
  app.mainWindow->glutReshapeFunc(countingAspect);
}
