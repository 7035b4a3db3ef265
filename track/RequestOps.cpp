#include "RequestOps.h"

#include "diveClasses.h"
#include "whalePath.h"

namespace {

void callCloseSampleFile(whalePath& wp) {
  wp.closeSampleFile();
}
void callOpenSampleFile(whalePath& wp, bool restart) {
  wp.openSampleFile(restart);
}
void callWriteFrameTrack(whalePath& wp) {
  wp.writeFrameTrack();
}
void callSetTagGrav(whalePath& wp) {
  wp.setTagGrav();
}
void callSaveKeyPoints(whalePath& wp) {
  wp.saveKeyPoints();
}
void callSaveTrackSection(whalePath& wp) {
  wp.saveTrackSection();
}
void callMakeSectionHist(whalePath& wp) {
  wp.makeSectionHist();
}
void callSetMaxDepth(whalePath& wp) {
  wp.setMaxDepth();
}
void callSaveDiveClasses(whalePath& wp) {
  wp.saveDiveClasses();
}

// Ranks the dives against the example dive near sample: the whole dive, its
// first part up to sample or its last part from sample.
void callSetDiveExample(whalePath& wp, int part, int sample) {
  if (wp.dives == nullptr) return;
  switch (part) {
    case EXAMPLE_DIVE:
      wp.dives->setExample(sample);
      break;
    case EXAMPLE_END:
      wp.dives->setExampleEnd(sample);
      break;
    case EXAMPLE_START:
      wp.dives->setExampleStart(sample);
      break;
    default:
      break;
  }
}
// Start sample of the next dive of the ranking; with no dives the cursor
// stays where it is.
int callNextSortedDive(whalePath& wp, int k) {
  if (wp.dives == nullptr) return wp.cursor;
  const int start = wp.dives->getNextSorted(k);
  return start < 0 ? wp.cursor : start;
}

// ---- operations that are not written yet ----

// Will be wp.spectrogram->updateAll(t) when wp.spectrogram exists.
void pendingSpectrogramUpdateAll(whalePath&, float) {}
// Will be wp.spectrogram->calcSpeed(wp.track->acou) when both exist.
void pendingSpectrogramCalcSpeed(whalePath&) {}
// Will be wp.spectrogram->changeVolume(step) when wp.spectrogram exists.
void pendingChangeVolume(whalePath&, float) {}

}  // namespace

RequestOps defaultRequestOps() {
  RequestOps ops;
  ops.saveKeyPoints = callSaveKeyPoints;
  ops.closeSampleFile = callCloseSampleFile;
  ops.openSampleFile = callOpenSampleFile;
  ops.saveTrackSection = callSaveTrackSection;
  ops.makeSectionHist = callMakeSectionHist;
  ops.setMaxDepth = callSetMaxDepth;
  ops.saveDiveClasses = callSaveDiveClasses;
  ops.writeFrameTrack = callWriteFrameTrack;
  ops.setTagGrav = callSetTagGrav;
  ops.setDiveExample = callSetDiveExample;
  ops.nextSortedDive = callNextSortedDive;
  ops.spectrogramUpdateAll = pendingSpectrogramUpdateAll;
  ops.spectrogramCalcSpeed = pendingSpectrogramCalcSpeed;
  ops.changeVolume = pendingChangeVolume;
  return ops;
}

RequestOps requestOps = defaultRequestOps();
