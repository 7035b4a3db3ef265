// The cursor of Session (the current sample of track 1), playback rate,
// section start, marker and dive tabbing, and the request dispatcher Update,
// which carries out what the control panel and the overlay buttons asked for
// through the settings' requests.
//
// Sample indices index track 1; times are seconds since tag-on. The slider
// input (handleSlider) lives with the slider in the display library.
#include <cstdio>

#include "SessionSettings.h"
#include "RequestOps.h"
#include "Track.h"
#include "Session.h"

namespace {

// Stepping never reaches the first or the last 20 samples.
constexpr int kCursorMargin = 20;
// clipEnd puts the cursor this many samples before the new end.
constexpr int kClipBack = 100;
// Bounds of the playback rate, samples per drawn frame.
constexpr float kMinPlayRate = 0.1f;
constexpr float kMaxPlayRate = 10.0f;
// With the sound view shown, a marker jump starts the view this many samples
// before the marker.
constexpr int kSpectrogramLead = 13;

}  // namespace

int Session::advance(int k) {
  std::fprintf(stderr, "Track Center %d\n", playback.cursor);
  playback.cursor += k;
  if (playback.cursor > data.nSamples - kCursorMargin) {
    // Past the end: wrap to the start and tell the batch procedures. The time
    // of the cursor keeps its old value.
    playback.cursor = kCursorMargin;
    return -1;
  }
  if (playback.cursor < kCursorMargin) playback.cursor = kCursorMargin;
  playback.cursorTime = static_cast<float>(playback.cursor) / settings->record.sampleRate;

  if (data.track != nullptr && data.track->x != nullptr && playback.cursor < data.track->sampleCount) {
    std::fprintf(stderr, "X Y %g %g\n", static_cast<double>(data.track->x[playback.cursor]),
                 static_cast<double>(data.track->y[playback.cursor]));
  }
  if (data.vecFileCount == 2 && data.track2 != nullptr && data.track2->x != nullptr &&
      playback.cursor < data.track2->sampleCount) {
    std::fprintf(stderr, "X Y %g %g\n", static_cast<double>(data.track2->x[playback.cursor]),
                 static_cast<double>(data.track2->y[playback.cursor]));
  }
  return playback.cursor;
}

void Session::clipEnd() {
  // The cursor goes 100 samples back from the new end; it must stay at or
  // beyond the first sample stepping can reach.
  if (playback.cursor - kClipBack < kCursorMargin) {
    std::fprintf(stderr, "CLIP END REFUSED AT %d: the cursor must be at sample %d or later\n",
                 playback.cursor, kCursorMargin + kClipBack);
    return;
  }
  journal.note("clip_end " + std::to_string(playback.cursor));
  data.nSamples = playback.cursor;
  playback.cursor = data.nSamples - kClipBack;
  journal.knowCursor(playback.cursor);
}

void Session::changePlayRate(float factor) {
  playback.playRate *= factor;
  if (playback.playRate > kMaxPlayRate) playback.playRate = kMaxPlayRate;
  if (playback.playRate < kMinPlayRate) playback.playRate = kMinPlayRate;
}

void Session::setTime() {
  section.setPoint = playback.cursor;
  std::fprintf(stderr, "setPoint \n");
  if (settings->requests.interactionMode == MODE_DIVE_CLASSES) {
    std::fprintf(stderr, "Set Dive Example \n");
    requestOps.setDiveExample(*this, settings->requests.examplePart, playback.cursor);
  }
  section.sideRollPending = true;
  if (settings->requests.interactionMode != MODE_KEY_POINTS) section.sectionShown = true;
}

void Session::tabset(bool flag) {
  // selectedClass is a position of the dive list, or a category index after
  // a category button; either way it must name an entry of the flag array.
  if (settings->selection.selectedClass >= 0 && settings->selection.selectedClass < kMaxDives)
    settings->selection.classSelected[settings->selection.selectedClass] = flag;
  playback.cursor = requestOps.nextSortedDive(*this, 1);
}

void Session::tabbing(int k) {
  if (settings->requests.interactionMode == MODE_DIVE_CLASSES) playback.cursor = requestOps.nextSortedDive(*this, k);

  // Markers take precedence over the dive list.
  const MarkerList& markers = annotations.markers(1);
  if (settings->contents.hasMarkers && markers.count() > 0) {
    playback.currentMarker += k;
    if (playback.currentMarker < 0) playback.currentMarker = 0;
    playback.currentMarker %= markers.count();
    int c = markers.sample[playback.currentMarker];
    if (c > data.nSamples - kCursorMargin) c = data.nSamples - kCursorMargin;
    if (c < kCursorMargin) c = kCursorMargin;
    playback.cursor = c;
    if (settings->sound.showSpectrogram) {
      // The sound view shows 24 s from a little before the marker, and the
      // flow-noise speed is worked out again for it.
      playback.cursor -= kSpectrogramLead;
      playback.cursorTime = static_cast<float>(playback.cursor) * settings->record.secPerSample;
      requestOps.spectrogramUpdateAll(*this, playback.cursorTime);
      requestOps.spectrogramCalcSpeed(*this);
    }
  }
}

void Session::volume(float step) {
  if (sound.spectrogram() != nullptr) requestOps.changeVolume(*this, step);
  std::fprintf(stderr, "CHNG %g\n", static_cast<double>(step));
}

float Session::getTimeInSec() {
  return playback.cursorTime;
}

// The scene-file export bound to the menu entry "Print WTK" and to keys has
// no effect.
void Session::PrintWTK(int, const char*) {}
void Session::PrintWTKsection(float) {}

void Session::Update() {
  settings->requests.updateRequested = false;
  // The mode this request was made in (a refused track save changes it).
  const int mode = settings->requests.interactionMode;

  // A category button of the pattern recorder was the last control event:
  // every Update in the key-point mode appends a key point until another
  // control is used.
  if (settings->requests.interactionMode == MODE_KEY_POINTS && settings->requests.lastControlId >= 80)
    requestOps.saveKeyPoints(*this);

  // While "Save Track" is on, every Update writes the track files; a "Save
  // File" request is dropped in this mode.
  if (mode == MODE_SAVE_TRACK) {
    requestOps.writeFrameTrack(*this);
    settings->requests.saveFileRequest = false;
  }

  // A new sample file ends this Update; a pending Set or Rec waits for the next.
  if (settings->requests.saveFileRequest) {
    std::fprintf(stderr, "saveFile close only\n");
    requestOps.closeSampleFile(*this);
    requestOps.openSampleFile(*this, false);
    settings->requests.saveFileRequest = false;
    return;
  }
  if (settings->requests.newFileRequest) {
    requestOps.closeSampleFile(*this);
    std::fprintf(stderr, "OPEN main gui new file\n");
    requestOps.openSampleFile(*this, true);
    settings->requests.newFileRequest = false;
    return;
  }

  if (settings->requests.statsModeRequest) {
    requestOps.closeSampleFile(*this);
    std::fprintf(stderr, "OPEN main chang stats mode\n");
    requestOps.openSampleFile(*this, false);
    settings->requests.statsModeRequest = false;
  }

  if (settings->requests.pendingAction == ACTION_SET_TIME) {
    setTime();
    settings->requests.pendingAction = ACTION_NONE;
    std::fprintf(stderr, "Track Location %d\n", playback.cursor);
  }

  if (settings->requests.pendingAction == ACTION_END_SECTION) {
    std::fprintf(stderr, "END SECTION debug\n\n");
    switch (mode) {
      case MODE_TRACK_SECTION:
        requestOps.saveTrackSection(*this);
        break;
      case MODE_SECTION_HISTOGRAMS:
        std::fprintf(stderr, "MAKE HISTOGRAM \n");
        requestOps.makeSectionHist(*this);
        section.sectionShown = false;
        break;
      case MODE_KEY_POINTS:
        requestOps.setMaxDepth(*this);
        requestOps.saveKeyPoints(*this);
        std::fprintf(stderr, "saving points << \n");
        break;
      case MODE_DIVE_CLASSES:
        requestOps.saveDiveClasses(*this);
        break;
      case MODE_TAG_GRAVITY:
        requestOps.setTagGrav(*this);
        break;
      default:  // MODE_SAVE_TRACK: the files were written above
        break;
    }
    settings->requests.pendingAction = ACTION_NONE;
  }

  settings->requests.updateRequested = false;
}
