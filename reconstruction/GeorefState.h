// The fixes of a track and the georeferencing steps with their undo.
#pragma once

class Fixes;

// The fixes and the georeferencing steps with their undo.
struct GeorefState {
  Fixes* fixes = nullptr;      // position fixes, made first
  bool showFixes = false;      // draw the fixes
  int currentFix = 0;          // fix that the next georeferencing step aims at
  int adjustStart = 0;         // first sample of the next georeferencing adjustment
  int prevAdjustStart = 0;     // adjustStart before the last adjustment
  bool undoValid = false;      // undoX, undoY hold the state before an adjustment
  int undoSize = 0;            // floats allocated in undoX and in undoY
  float* undoX = nullptr;      // nSamples copies of track x, m, for undoing a georeferencing step
  float* undoY = nullptr;      // the same for y
};
