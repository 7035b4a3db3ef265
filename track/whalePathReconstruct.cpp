// Calibration of the tag frame, tag rotation and track rebuilds of track 1,
// and body axes from heading, pitch and roll.
//
// Frames: world x east, y north, z up (m, z = -depth); angles in degrees.
#include <cstdio>

#include "GUIstruct.h"
#include "Matrix.h"
#include "Track.h"
#include "whalePath.h"

namespace {

// Fills modelSpeed of track 1 with the animal's speed model and sets
// speedModelActive, so that the next defineTrack integrates with it:
// manatees and dolphins by their dynamic acceleration, every other kind
// (humpback, blue, pilot, beaked whales) by the fluking signal.
void runSpeedModel(whalePath& wp) {
  if (wp.gui->animal == ANIMAL_MANATEE || wp.gui->animal == ANIMAL_DOLPHIN) {
    wp.track->makeSpeedManatee(wp.nSamples, wp.speedModelParams);
  } else {
    wp.track->makeSpeedHumpback(wp.nSamples, wp.speedModelParams);
  }
}

// True when track 1 has the raw references and a calibrated tag frame;
// otherwise says why on standard error.
bool rebuildPossible(const whalePath& wp) {
  if (wp.track == nullptr || wp.track->accelUnit == nullptr || wp.track->eastRef == nullptr ||
      wp.track->northRef == nullptr) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return false;
  }
  if (!wp.track->frameCalibrated) {
    std::fprintf(stderr, "CALIBRATE TAG FIRST\n");
    return false;
  }
  return true;
}

}  // namespace

void whalePath::setTagGrav() {
  if (track == nullptr) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return;
  }
  // A refused calibration (no raw data, empty stretch) leaves the state alone.
  if (track->SetGrav(setPoint, cursor)) gui->dataState = DATA_CALIBRATED;
}

void whalePath::rotateTag(float step) {
  if (gui->dataState != DATA_CALIBRATED || track == nullptr) return;
  track->tagAzimuth += step;  // degrees about the animal's vertical axis
  track->anteriorRot();       // the track itself waits for a rebuild
}

void whalePath::setTagAzim() {
  if (!rebuildPossible(*this)) return;
  const int s = gui->azimuthFromCursor ? cursor : 0;
  // Axes and fluking signal with the current speed, then the speed model on
  // them, then the track again with the model's speed.
  track->defineTrack(s, nSamples);
  runSpeedModel(*this);
  track->defineTrack(s, nSamples);
  track->makeTrackBox(s, nSamples);
}

void whalePath::makeTrack() {
  if (track == nullptr) return;
  track->makeTrackAngles(nSamples);
  track->makeTrackBox(0, nSamples);
}

void whalePath::WFrameFromEuler() {
  std::fprintf(stderr, "MAKE TRACK EULER\n");
  if (track == nullptr) return;
  Track& t = *track;
  const int n = nSamples < t.sampleCount ? nSamples : t.sampleCount;
  static const float kUnitX[3] = {1.0f, 0.0f, 0.0f};
  static const float kUnitY[3] = {0.0f, 1.0f, 0.0f};
  static const float kUnitZ[3] = {0.0f, 0.0f, 1.0f};
  // Rows of M = Rc Rb Ra are the body axes in the world: the body-to-world
  // rotation Rz(-heading) Rx(-pitch) Ry(roll) applied to starboard, forward and
  // dorsal. `lateral` therefore holds the STARBOARD side here, while dead
  // reckoning and the frame-track loader store port: after this rebuild the
  // yaw rate changes sign and the ribbon's two edges swap sides. Heading,
  // pitch and roll are kept as they are, not recomputed from these axes.
  for (int i = 0; i < n - 1; ++i) {  // the last sample keeps its axes
    TwMatrix ra, rb, rc, m;
    ra.LoadGlRotation(-t.heading[i], 0.0f, 0.0f, -1.0f);
    rb.LoadGlRotation(-t.pitch[i], -1.0f, 0.0f, 0.0f);
    rc.LoadGlRotation(t.roll[i], 0.0f, -1.0f, 0.0f);
    m.setIdentity();
    m.preMultMat(rc);
    m.preMultMat(rb);
    m.preMultMat(ra);
    m.VecMultMat(kUnitX, t.lateral[i]);
    m.VecMultMat(kUnitY, t.forward[i]);
    m.VecMultMat(kUnitZ, t.dorsal[i]);
    for (int c = 0; c < 3; ++c) t.ventral[i][c] = -t.dorsal[i][c];
  }
  makeTrack();
  t.setMaxDepth(n);
}
