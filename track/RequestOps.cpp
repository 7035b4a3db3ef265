#include "RequestOps.h"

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

// ---- operations that are not written yet ----

// Will be wp.saveKeyPoints().
void pendingSaveKeyPoints(whalePath&) {}
// Will be wp.saveTrackSection().
void pendingSaveTrackSection(whalePath&) {}
// Will be wp.makeSectionHist().
void pendingMakeSectionHist(whalePath&) {}
// Will be wp.setMaxDepth().
void pendingSetMaxDepth(whalePath&) {}
// Will be wp.saveDiveClasses().
void pendingSaveDiveClasses(whalePath&) {}
// Will be, when wp.dives exists: by part, wp.dives->setExample(sample),
// setExampleStart(sample) or setExampleEnd(sample).
void pendingSetDiveExample(whalePath&, int, int) {}
// Will be wp.dives->getNextSorted(k) when wp.dives exists; until then the
// cursor stays where it is.
int pendingNextSortedDive(whalePath& wp, int) {
  return wp.cursor;
}
// Will be wp.spectrogram->updateAll(t) when wp.spectrogram exists.
void pendingSpectrogramUpdateAll(whalePath&, float) {}
// Will be wp.spectrogram->calcSpeed(wp.track->acou) when both exist.
void pendingSpectrogramCalcSpeed(whalePath&) {}
// Will be wp.spectrogram->changeVolume(step) when wp.spectrogram exists.
void pendingChangeVolume(whalePath&, float) {}

}  // namespace

RequestOps defaultRequestOps() {
  RequestOps ops;
  ops.saveKeyPoints = pendingSaveKeyPoints;
  ops.closeSampleFile = callCloseSampleFile;
  ops.openSampleFile = callOpenSampleFile;
  ops.saveTrackSection = pendingSaveTrackSection;
  ops.makeSectionHist = pendingMakeSectionHist;
  ops.setMaxDepth = pendingSetMaxDepth;
  ops.saveDiveClasses = pendingSaveDiveClasses;
  ops.writeFrameTrack = callWriteFrameTrack;
  ops.setTagGrav = callSetTagGrav;
  ops.setDiveExample = pendingSetDiveExample;
  ops.nextSortedDive = pendingNextSortedDive;
  ops.spectrogramUpdateAll = pendingSpectrogramUpdateAll;
  ops.spectrogramCalcSpeed = pendingSpectrogramCalcSpeed;
  ops.changeVolume = pendingChangeVolume;
  return ops;
}

RequestOps requestOps = defaultRequestOps();
