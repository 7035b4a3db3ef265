// Tavrix3D: asks for a configuration file on the console, loads the tag data
// set it names, and shows it in the main window until the user quits.
#include <csignal>

#include "appMain.h"
#include "constants.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails like one on a full disk, and is
  // reported, instead of ending the run (and the session's unsaved work).
  std::signal(SIGXFSZ, SIG_IGN);
  char configName[kStartNameSize] = {};
  appInit(&argc, argv, configName);
  enterMainLoop();  // never returns: the event loop ends the process
  return 0;
}
