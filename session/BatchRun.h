// A run without a window: one configuration loaded, its steps replayed, and
// what "Save Track" writes written (the track, its reload configuration, the
// session file, the toolbox exports), with the dive tables of the final track
// and, for a georeferenced track, its positions export. Needs no display and
// no sound device.
#pragma once

#include <cstdio>

// Exit statuses of a run without a window.
enum BatchStatus {
  BATCH_OK = 0,              // everything asked for is on the disk
  BATCH_USAGE = 1,           // the command line is wrong
  BATCH_BAD_CONFIG = 2,      // the configuration cannot be opened, or a value or word in it was refused
  BATCH_NO_RECORD = 3,       // the record was refused or holds too few samples
  BATCH_STEP_REFUSED = 4,    // a step could not be done, or the track cannot be saved (not calibrated)
  BATCH_WRITE_FAILED = 5,    // a file could not be written
};

// Runs configName (a configuration, or an archive's name as at the prompt)
// in the current folder. Console lines go to err as in the window, with
// "BATCH" lines for progress and the end: "BATCH DONE : <name> : ..." or
// "BATCH FAILED : <name> : <reason>". Returns a BatchStatus.
int runBatch(const char* configName, FILE* err);
