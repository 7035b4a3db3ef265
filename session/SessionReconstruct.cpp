// Calibration of the tag frame, tag rotation and track rebuilds of track 1,
// and body axes from heading, pitch and roll.
//
// Frames: world x east, y north, z up (m, z = -depth); angles in degrees.
#include <cmath>
#include <cstdio>
#include <string>

#include "SessionSettings.h"
#include "Matrix.h"
#include "NumberText.h"
#include "Track.h"
#include "Session.h"

namespace {

// Fills modelSpeed of track 1 with the animal's speed model and sets
// speedModelActive, so that the next defineTrack integrates with it:
// manatees and dolphins by their dynamic acceleration, every other kind
// (humpback, blue, pilot, beaked whales) by the fluking signal.
void runSpeedModel(Session& wp) {
  wp.speedModel.runModel(*wp.data.track, wp.data.nSamples, wp.gui->record.animal);
}

// True when track 1 has the raw references and a calibrated tag frame;
// otherwise says why on standard error.
bool rebuildPossible(const Session& wp) {
  if (wp.data.track == nullptr || wp.data.track->sensors.accelUnit == nullptr || wp.data.track->sensors.eastRef == nullptr ||
      wp.data.track->sensors.northRef == nullptr) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return false;
  }
  if (!wp.data.track->frame.frameCalibrated) {
    std::fprintf(stderr, "CALIBRATE TAG FIRST\n");
    return false;
  }
  return true;
}

// Sets the tag azimuth of track 1 (degrees, reduced) and its frame rows.
void setAzimuth(Track& t, double deg) {
  t.frame.tagAzimuth = static_cast<float>(reducedDegrees(deg));
  t.anteriorRot();
}

// An azimuth as shown (degrees, reduced, one decimal): no "-0.0".
double shownAzimuth(float deg) {
  const double r = reducedDegrees(deg);
  return std::fabs(r) < 0.05 ? 0.0 : r;
}

// Prints the TAG AZIMUTH line of track 1's azimuth now (reduced, one decimal).
void printAzimuth(Track& t, const char* how) {
  std::fprintf(stderr, "TAG AZIMUTH %.1f deg (%s)\n", shownAzimuth(t.frame.tagAzimuth), how);
  t.frame.tagAzimuthReported = t.frame.tagAzimuth;
}

// The tag azimuth a new calibration of track 1 starts with. A record in the
// animal frame gets the azimuth that makes its own x axis forward, computed
// from this calibration's vectors (at every calibration: it belongs to the
// stretch), with a line when the stretch is not level; `tag_azimuth` of the
// configuration wins at the first calibration. Otherwise the azimuth stays
// as it was (0 after the load, or where the user turned it).
void azimuthAtCalibration(Session& wp) {
  Track& t = *wp.data.track;
  const bool first = wp.calibration.tagCalibrations == 0;
  if (t.sensors.animalFrameRecord) {
    float pitch = 0.0f, roll = 0.0f;
    t.stretchAttitude(&pitch, &roll);
    if (std::fabs(pitch) > kLevelStretchLimitDeg || std::fabs(roll) > kLevelStretchLimitDeg) {
      // One literal, so that the guide's console table finds the line in the sources.
      std::fprintf(stderr,
                   "CALIBRATION STRETCH NOT LEVEL : mean pitch %.1f deg, roll %.1f deg (limit %g); pitch and roll of the track will be off by about as much\n",
                   static_cast<double>(pitch), static_cast<double>(roll),
                   static_cast<double>(kLevelStretchLimitDeg));
    }
  }
  if (first && wp.calibration.configAzimuthGiven) {
    setAzimuth(t, wp.calibration.configAzimuth);
    if (t.sensors.animalFrameRecord) {
      char how[96];
      std::snprintf(how, sizeof how, "configuration; the record's x axis gives %.1f",
                    shownAzimuth(t.recordForwardAzimuth()));
      printAzimuth(t, how);
    } else {
      printAzimuth(t, "configuration");
    }
  } else if (t.sensors.animalFrameRecord) {
    setAzimuth(t, t.recordForwardAzimuth());
    printAzimuth(t, "computed: the record's x axis forward");
  }
}

}  // namespace

double reducedDegrees(double deg) {
  double r = std::fmod(deg, 360.0);  // exact, -360 < r < 360
  if (r > 180.0) r -= 360.0;
  if (r <= -180.0) r += 360.0;
  return r;
}

void Session::setTagGrav() {
  if (data.track == nullptr) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return;
  }
  // A refused calibration (no raw data, empty stretch) leaves the state alone.
  if (!data.track->calibrateStretch(section.setPoint, playback.cursor)) return;
  azimuthAtCalibration(*this);
  ++calibration.tagCalibrations;
  data.track->rebuildAfterCalibration(playback.cursor < data.track->sampleCount ? playback.cursor : data.track->sampleCount);
  gui->track.dataState = DATA_CALIBRATED;
}

bool Session::typeTagAzimuth(const char* text) {
  const char* given = text != nullptr ? text : "";
  if (data.track == nullptr || gui->track.dataState != DATA_CALIBRATED || !rebuildPossible(*this)) {
    // One literal, so that the guide's console table finds the line in the sources.
    static const char kNotCalibrated[] =
        "TAG AZIMUTH REFUSED : calibrate the tag first (the azimuth is fixed once the track is saved)\n";
    std::fputs(kNotCalibrated, stderr);
    return false;
  }
  double deg = 0.0;
  const NumberCheck check = parseNumberText(given, deg);
  if (check != NumberCheck::Good) {
    std::fprintf(stderr, "TAG AZIMUTH REFUSED : '%s' is %s; the azimuth stays %.1f deg\n",
                 shownText(given, 40).c_str(), numberCheckText(check),
                 shownAzimuth(data.track->frame.tagAzimuth));
    return false;
  }
  setAzimuth(*data.track, deg);
  // The track turned at once, with the speed it has now (the constant speed,
  // or the speed model's values of the last SetAz).
  const int s = gui->track.azimuthFromCursor ? playback.cursor : 0;
  data.track->defineTrack(s, data.nSamples);
  data.track->makeTrackBox(s, data.nSamples);
  printAzimuth(*data.track, "typed");
  return true;
}

void Session::reportTagAzimuth(const char* how) {
  if (data.track == nullptr || !data.track->frame.frameCalibrated) return;
  if (data.track->frame.tagAzimuth == data.track->frame.tagAzimuthReported) return;
  printAzimuth(*data.track, how);
}

void Session::tagAzimuthText(char* buf, int size) const {
  if (buf == nullptr || size <= 0) return;
  if (data.track == nullptr || !data.track->frame.frameCalibrated) {
    std::snprintf(buf, static_cast<size_t>(size), "not calibrated");
  } else {
    std::snprintf(buf, static_cast<size_t>(size), "%.1f deg", shownAzimuth(data.track->frame.tagAzimuth));
  }
}

void Session::rotateTag(float step) {
  if (gui->track.dataState != DATA_CALIBRATED || data.track == nullptr) return;
  data.track->frame.tagAzimuth += step;  // degrees about the animal's vertical axis
  data.track->anteriorRot();       // the track itself waits for a rebuild
}

void Session::setTagAzim() {
  if (!rebuildPossible(*this)) return;
  const int s = gui->track.azimuthFromCursor ? playback.cursor : 0;
  // Axes and fluking signal with the current speed, then the speed model on
  // them, then the track again with the model's speed.
  data.track->defineTrack(s, data.nSamples);
  runSpeedModel(*this);
  data.track->defineTrack(s, data.nSamples);
  data.track->makeTrackBox(s, data.nSamples);
}

void Session::makeTrack() {
  if (data.track == nullptr) return;
  data.track->makeTrackAngles(data.nSamples);
  data.track->makeTrackBox(0, data.nSamples);
}

void Session::WFrameFromEuler() {
  std::fprintf(stderr, "MAKE TRACK EULER\n");
  if (data.track == nullptr) return;
  Track& t = *data.track;
  const int n = data.nSamples < t.sampleCount ? data.nSamples : t.sampleCount;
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
    m.VecMultMat(kUnitX, t.axes.lateral[i]);
    m.VecMultMat(kUnitY, t.axes.forward[i]);
    m.VecMultMat(kUnitZ, t.axes.dorsal[i]);
    for (int c = 0; c < 3; ++c) t.axes.ventral[i][c] = -t.axes.dorsal[i][c];
  }
  makeTrack();
  t.setMaxDepth(n);
}
