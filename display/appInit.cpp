#include <cstdio>

#include "appMain.h"
#include "frameLoop.h"
#include "whalePath.h"

void appInit(int* argc, char** argv, char* configName) {
  resetAppGlobals();
  // Model first: the name, then the whole configuration and data set.
  promptConfigName(stdin, stderr, configName);
  gWhalePath = new whalePath(configName, guiStruct);
  // Windows second.
  initWindowSystem(argc, argv);
  openMainWindow();
}
