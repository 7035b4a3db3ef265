// Tavrix3D: asks for a configuration file on the console, loads the tag data
// set it names, and shows it in the main window until the user quits; or,
// with --batch, runs a configuration without a window (session/BatchRun.h).
#include <csignal>
#include <cstdio>
#include <cstring>

#include "BatchRun.h"
#include "appMain.h"
#include "constants.h"

namespace {

void printUsage(FILE* out) {
  std::fputs(
      "usage: tavrix3d                      the window: asks for a configuration on the console\n"
      "       tavrix3d --batch <config>     no window, no display, no sound device: loads the\n"
      "                                     configuration (or an archive's name), replays its\n"
      "                                     steps and writes what Save Track writes, with the\n"
      "                                     dive tables and exports, into the current folder\n"
      "       tavrix3d --help               this text\n"
      "exit status of --batch: 0 everything written, 1 wrong command line, 2 configuration\n"
      "refused, 3 record refused, 4 a step refused or the record not calibrated, 5 a file\n"
      "could not be written\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails like one on a full disk, and is
  // reported, instead of ending the run (and the session's unsaved work).
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) {
    if (argc != 3) {
      std::fputs("tavrix3d: --batch takes one configuration\n", stderr);
      printUsage(stderr);
      return BATCH_USAGE;
    }
    return runBatch(argv[2], stderr);
  }
  char configName[kStartNameSize] = {};
  appInit(&argc, argv, configName);
  enterMainLoop();  // never returns: the event loop ends the process
  return 0;
}
