// The dive list of track 1: the dives found in the depth series, their
// similarity ranking and the tables written from them.
//
// This first version finds no dives (diveCount 0); detection, ranking and the
// tables come with the dive analysis.
#pragma once

struct GUIstruct;

class diveClasses {
 public:
  int diveCount = 0;         // dives found (0 ... 1200)
  int nSamples = 0;          // track samples scanned
  GUIstruct* gui = nullptr;  // the shared record, not owned

  // Series of the track, read and never owned: heading, pitch, roll in
  // degrees, z in m (negative down), headingRate in deg/s; n samples each.
  diveClasses(GUIstruct* gui, int n, float* heading, float* pitch, float* roll, float* z,
              float* headingRate);
  diveClasses(const diveClasses&) = delete;
  diveClasses& operator=(const diveClasses&) = delete;

  // Writes the dive table into a new file of that name.
  void saveDives(const char* fileName);
};
