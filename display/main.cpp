// Tavrix3D: asks for a configuration file on the console, loads the tag data
// set it names, and shows it in the main window until the user quits.
#include "appMain.h"
#include "constants.h"

int main(int argc, char** argv) {
  char configName[kConfigNameSize] = {};
  appInit(&argc, argv, configName);
  enterMainLoop();  // never returns: the event loop ends the process
  return 0;
}
