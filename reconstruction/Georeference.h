// Georeferencing of a track: the position fixes it is tied to and the steps
// that tie it (whole-track shift, stepwise spreading of the error between
// fixes with a one-level undo, limited drift toward the fixes, a fixed-window
// fit) and the mean track-to-fix distance.
//
// Positions are metres, x east and y north of the origin fix; only x and y of
// the track are moved, never z. Fix samples outside the track are skipped
// (each reported once per step). A step works on the samples the track holds
// of the data set's nSamples (georefSampleCount) and reports what the caller
// has to do after it (move the cursor, rebuild the body axes, drop the
// pending shift request).
#pragma once

#include <vector>

#include "Fixes.h"

class Track;
struct RecordSettings;

// Samples of a track that the georeferencing may touch: nSamples, at most the
// samples the track holds; 0 without a track or without positions.
int georefSampleCount(const Track* track, int nSamples);

// What a georeferencing step did, for its caller to finish the step.
struct GeorefStep {
  bool shifted = false;     // the pending whole-track shift was made: the request is done
  bool trackMoved = false;  // x, y of the stepwise adjustment changed: the body axes are rebuilt
  int cursor = -1;          // sample the cursor moves to; -1: the cursor stays
};

// The fixes of a data set and the georeferencing steps with their undo.
class Georeference {
 public:
  // No fixes yet (Fixes keeps record for its clock); no undo buffers.
  explicit Georeference(RecordSettings* record);
  Georeference(const Georeference&) = delete;
  Georeference& operator=(const Georeference&) = delete;

  // The position fixes (never null: loaded into by the data set's loader).
  Fixes* fixes() { return &fixes_; }
  const Fixes* fixes() const { return &fixes_; }
  // Whether the scene draws the fixes (flipped by toggle).
  bool showFixes() const { return showFixes_; }
  void setShowFixes(bool show) { showFixes_ = show; }
  // The fix that the next stepwise adjustment aims at.
  int currentFix() const { return currentFix_; }
  void setCurrentFix(int k) { currentFix_ = k; }
  // First sample of the next stepwise adjustment (the last fix reached).
  int adjustStart() const { return adjustStart_; }
  // The undo copies of x and y (undoSize() floats each; null before
  // allocateUndo), and whether they hold the track before an adjustment.
  const float* undoX() const { return undoX_.empty() ? nullptr : undoX_.data(); }
  const float* undoY() const { return undoY_.empty() ? nullptr : undoY_.data(); }
  int undoSize() const { return static_cast<int>(undoX_.size()); }
  bool undoValid() const { return undoValid_; }

  // Undo copies of n samples, zeroed (none for n <= 0); nothing to undo.
  void allocateUndo(int n);

  // currentFix += step, held within the fixes. Returns the sample of that fix,
  // held within 20 ... nSamples - 20 (where the cursor steps can reach), or
  // -1 after "NO FIXES" when there are none.
  int stepFix(int step, int nSamples);
  // Shows or hides the fixes. With shiftPending the whole track first moves
  // onto fix 0 (or the first fix inside the track).
  GeorefStep toggle(Track* track, int nSamples, bool shiftPending);
  // One stepwise adjustment toward the current fix, keeping the track before
  // it for undo: with shiftPending the whole track moves onto the fix,
  // otherwise the error is spread linearly from the last fix reached
  // (smoothFactor scales the rate printed); the cursor moves on to the next fix.
  GeorefStep adjustForward(Track* track, int nSamples, int smoothFactor, bool shiftPending);
  // Puts back the track before the last adjustment and steps one fix back.
  GeorefStep undoLastAdjustment(Track* track, int nSamples);
  // Moves the track toward each next fix by at most 0.03 m per sample,
  // carrying the shortfall on; then the mean error and the ribbon.
  void driftToFixes(Track* track, int nSamples) const;
  // Shifts ten fixed sample windows by the mean offset of the fixes inside
  // each and joins consecutive windows by straight lines.
  void fitWindows(Track* track, int nSamples) const;
  // Mean horizontal distance between the track and the fixes inside it, m
  // ("MEAN ERROR" line); 0 after "NO FIXES" when none lies inside.
  float meanError(const Track* track, int nSamples) const;

 private:
  // True when there are n >= 2 samples and a fix inside them (each fix
  // outside is reported once); otherwise "NO FIXES".
  bool haveFixesInTrack(int n) const;
  bool fixInside(int i, int n) const;
  // Keeps x, y of n samples for undo.
  void keepForUndo(const Track& track, int n);

  Fixes fixes_;
  bool showFixes_ = false;
  int currentFix_ = 0;
  int adjustStart_ = 0;
  int prevAdjustStart_ = 0;  // adjustStart_ before the last adjustment
  bool undoValid_ = false;
  std::vector<float> undoX_;  // m, x of the track before the last adjustment
  std::vector<float> undoY_;  // m, y of the same
};
