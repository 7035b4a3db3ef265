#include "RequestOps.h"

#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "Track.h"
#include "diveClasses.h"
#include "Session.h"

namespace {

void callCloseSampleFile(Session& wp) {
  wp.closeSampleFile();
}
void callOpenSampleFile(Session& wp, bool restart) {
  wp.openSampleFile(restart);
}
void callWriteFrameTrack(Session& wp) {
  wp.writeFrameTrack();
}
void callSetTagGrav(Session& wp) {
  wp.setTagGrav();
}
bool callSaveKeyPoints(Session& wp) {
  return wp.saveKeyPoints();
}
void callSaveTrackSection(Session& wp) {
  wp.saveTrackSection();
}
void callMakeSectionHist(Session& wp) {
  wp.makeSectionHist();
}
void callSetMaxDepth(Session& wp) {
  wp.setMaxDepth();
}
void callSaveDiveClasses(Session& wp) {
  wp.saveDiveClasses();
}

// Ranks the dives against the example dive near sample: the whole dive, its
// first part up to sample or its last part from sample.
void callSetDiveExample(Session& wp, int part, int sample) {
  if (wp.tables.dives() == nullptr) return;
  switch (part) {
    case EXAMPLE_DIVE:
      wp.tables.dives()->setExample(sample);
      break;
    case EXAMPLE_END:
      wp.tables.dives()->setExampleEnd(sample);
      break;
    case EXAMPLE_START:
      wp.tables.dives()->setExampleStart(sample);
      break;
    default:
      break;
  }
}
// Start sample of the next dive of the ranking; with no dives the cursor
// stays where it is.
int callNextSortedDive(Session& wp, int k) {
  if (wp.tables.dives() == nullptr) return wp.playback.cursor;
  const int start = wp.tables.dives()->getNextSorted(k);
  return start < 0 ? wp.playback.cursor : start;
}

// The sound view; nothing happens without one (no `spectrogram` key).
void callSpectrogramUpdateAll(Session& wp, float t) {
  if (wp.sound.spectrogram() != nullptr) wp.sound.spectrogram()->updateAll(t);
}
void callSpectrogramCalcSpeed(Session& wp) {
  if (wp.sound.spectrogram() != nullptr)
    wp.sound.spectrogram()->calcSpeed(wp.data.track != nullptr ? wp.data.track->acou : nullptr);
}
void callChangeVolume(Session& wp, float step) {
  if (wp.sound.spectrogram() != nullptr) wp.sound.spectrogram()->changeVolume(step);
}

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
  ops.spectrogramUpdateAll = callSpectrogramUpdateAll;
  ops.spectrogramCalcSpeed = callSpectrogramCalcSpeed;
  ops.changeVolume = callChangeVolume;
  return ops;
}

RequestOps requestOps = defaultRequestOps();
