// The section of a track from the set-point to the cursor.
#pragma once

// The section from the set-point to the cursor.
struct SectionState {
  int setPoint = 100;            // start sample of the current section
  int deepestIndex = 100;        // deepest sample of the current section
  bool sectionShown = false;     // the set-point to cursor range is highlighted
  int sideRollCount = 0;         // side-roll episode counter
  bool sideRollPending = false;  // a set-point waits for the side-roll statistics
};
