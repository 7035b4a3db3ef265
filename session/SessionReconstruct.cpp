// Calibration of the tag frame, tag rotation and track rebuilds of track 1,
// and body axes from heading, pitch and roll.
//
// Frames: world x east, y north, z up (m, z = -depth); angles in degrees.
#include <cmath>
#include <cstdio>
#include <string>

#include "SessionSettings.h"
#include "Matrix.h"
#include "RecordMagnetometer.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "Session.h"

namespace {

bool depthRateChosen(const Session& wp) {
  return wp.settings->track.speedModel == SPEED_MODEL_DEPTH_RATE;
}

// The speed from the depth rate into modelSpeed of track 1, from the pitch of
// its last rebuild, and its one line.
void runDepthRateSpeed(Session& wp) {
  const DepthRateSpeed r =
      wp.data.track->makeSpeedDepthRate(wp.data.nSamples, wp.settings->track.defaultSpeed);
  const double window = r.windowSamples * static_cast<double>(wp.data.track->sampleInterval);
  char share[32];  // the steep samples' share of the record
  std::snprintf(share, sizeof share, "%.1f%%", r.samples > 0 ? 100.0 * r.steep / r.samples : 0.0);
  if (r.fromSteep) {
    std::fprintf(stderr,
                 "SPEED MODEL depth_rate : %d of %d samples (%s) steep (pitch at least %g deg up or down over %.1f s, depth changing at least %g m, deeper than %g m): speed from the depth rate; the others at %.2f m/s, the median of the steep samples\n",
                 r.steep, r.samples, share, static_cast<double>(kDepthRateMinPitch), window,
                 static_cast<double>(kDepthRateMinChange), static_cast<double>(kDepthRateMinDepth),
                 static_cast<double>(r.carried));
  } else if (r.steep > 0) {
    std::fprintf(stderr,
                 "SPEED MODEL depth_rate : %d of %d samples (%s) steep (pitch at least %g deg up or down over %.1f s, depth changing at least %g m, deeper than %g m): speed from the depth rate; the others at the constant speed %g m/s (steep samples over less than %g s are too few for their median)\n",
                 r.steep, r.samples, share, static_cast<double>(kDepthRateMinPitch), window,
                 static_cast<double>(kDepthRateMinChange), static_cast<double>(kDepthRateMinDepth),
                 static_cast<double>(r.carried), static_cast<double>(kDepthRateMinSteepTime));
  } else {
    std::fprintf(stderr,
                 "SPEED MODEL depth_rate : no steep sample among %d (pitch at least %g deg up or down over %.1f s, depth changing at least %g m, deeper than %g m); the constant speed %g m/s is used throughout\n",
                 r.samples, static_cast<double>(kDepthRateMinPitch), window,
                 static_cast<double>(kDepthRateMinChange), static_cast<double>(kDepthRateMinDepth),
                 static_cast<double>(r.carried));
  }
}

// Fills modelSpeed of track 1 with the chosen speed model and sets
// speedModelActive, so that the next defineTrack integrates with it: the
// depth-rate speed when chosen, else the animal's model: manatees and
// dolphins by their dynamic acceleration, every other kind (humpback, blue,
// pilot, beaked whales) by the fluking signal.
void runSpeedModel(Session& wp) {
  if (depthRateChosen(wp)) {
    runDepthRateSpeed(wp);
    return;
  }
  wp.speedModel.runModel(*wp.data.track, wp.data.nSamples, wp.settings->record.animal);
}

// With the depth-rate speed chosen, a rebuild of track 1 from sample s that
// changed its pitch is followed by the speed of the new pitch and the track
// again with it.
void followWithDepthRate(Session& wp, int s) {
  if (!depthRateChosen(wp)) return;
  runDepthRateSpeed(wp);
  wp.data.track->defineTrack(wp.data.sensors, wp.calibration, s, wp.data.nSamples);
  wp.data.track->makeTrackBox(s, wp.data.nSamples);
}

// True when track 1 has the raw references and a calibrated tag frame;
// otherwise says why on standard error.
bool rebuildPossible(const Session& wp) {
  if (wp.data.track != nullptr && wp.data.sensors.depthOnly()) {
    reportNoMagnetometer("SetAz");
    return false;
  }
  if (wp.data.track == nullptr || !wp.data.sensors.hasAxisReferences()) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return false;
  }
  if (!wp.calibration.calibrated()) {
    std::fprintf(stderr, "CALIBRATE TAG FIRST\n");
    return false;
  }
  return true;
}

}  // namespace

bool Session::setTagGrav() {
  if (!calibrateTag()) return false;
  runConfiguredAzimuthMethod();
  return true;
}

bool Session::calibrateTag() {
  if (data.track == nullptr) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return false;
  }
  if (data.sensors.depthOnly()) {
    reportNoMagnetometer("the calibration (Set, Rec)");
    return false;
  }
  // A later calibration keeps the azimuth the rotate arrows reached.
  journal.syncAzimuth(calibration.calibrated(), calibration.tagAzimuth());
  // A refused calibration (no raw data, empty stretch) leaves the state alone.
  if (!calibration.calibrateStretch(data.sensors, data.track->sampleCount, section.setPoint,
                                    playback.cursor))
    return false;
  // The rebuild below starts at the cursor with "Track Set".
  journal.syncTrackSet(settings->track.azimuthFromCursor);
  journal.note("calibrate " + std::to_string(section.setPoint) + " " +
               std::to_string(playback.cursor));
  journal.knowCursor(playback.cursor);
  calibration.settleAzimuth(data.sensors);
  journal.knowAzimuth(calibration.tagAzimuth());
  const int end = playback.cursor < data.track->sampleCount ? playback.cursor : data.track->sampleCount;
  data.track->rebuildAfterCalibration(data.sensors, calibration, end);
  followWithDepthRate(*this, settings->track.azimuthFromCursor ? end : 0);
  settings->track.dataState = DATA_CALIBRATED;
  return true;
}

namespace {

// Notes what a rebuild of track 1 depends on before its step: where "Track
// Set" starts it.
void syncRebuildStart(Session& wp) {
  wp.journal.syncTrackSet(wp.settings->track.azimuthFromCursor);
  if (wp.settings->track.azimuthFromCursor) wp.journal.syncCursor(wp.playback.cursor);
}

}  // namespace

bool Session::typeTagAzimuth(const char* text, const char* how) {
  if (data.track != nullptr && data.sensors.depthOnly()) {
    reportNoMagnetometer("a typed tag azimuth");
    return false;
  }
  if (data.track == nullptr || settings->track.dataState != DATA_CALIBRATED || !rebuildPossible(*this)) {
    // One literal, so that the guide's console table finds the line in the sources.
    static const char kNotCalibrated[] =
        "TAG AZIMUTH REFUSED : calibrate the tag first (the azimuth is fixed once the track is saved)\n";
    std::fputs(kNotCalibrated, stderr);
    return false;
  }
  if (!calibration.takeTypedAzimuth(text)) return false;
  syncRebuildStart(*this);
  char line[64];
  // Nine significant digits give the float back exactly.
  std::snprintf(line, sizeof line, "tag_azimuth %.9g", static_cast<double>(calibration.tagAzimuth()));
  journal.note(line);
  journal.knowAzimuth(calibration.tagAzimuth());
  // The track turned at once, with the speed it has now (the constant speed,
  // or the speed model's values of the last SetAz).
  const int s = settings->track.azimuthFromCursor ? playback.cursor : 0;
  data.track->defineTrack(data.sensors, calibration, s, data.nSamples);
  data.track->makeTrackBox(s, data.nSamples);
  followWithDepthRate(*this, s);
  calibration.reportAzimuth(how != nullptr ? how : "typed");
  return true;
}

void Session::reportTagAzimuth(const char* how) {
  if (data.track == nullptr) return;
  calibration.reportIfChanged(how);
}

void Session::tagAzimuthText(char* buf, int size) const {
  if (buf == nullptr || size <= 0) return;
  if (data.track == nullptr) {
    std::snprintf(buf, static_cast<size_t>(size), "not calibrated");
  } else if (data.sensors.depthOnly()) {
    std::snprintf(buf, static_cast<size_t>(size), "no magnetometer");
  } else {
    calibration.azimuthText(buf, size);
  }
}

void Session::rotateTag(float step) {
  if (settings->track.dataState != DATA_CALIBRATED || data.track == nullptr) return;
  calibration.rotate(step);  // the track itself waits for a rebuild
}

bool Session::setTagAzim() {
  if (!rebuildPossible(*this)) return false;
  journal.syncAzimuth(true, calibration.tagAzimuth());
  syncRebuildStart(*this);
  journal.note("setaz");
  const int s = settings->track.azimuthFromCursor ? playback.cursor : 0;
  // Axes and fluking signal with the current speed, then the speed model on
  // them, then the track again with the model's speed.
  data.track->defineTrack(data.sensors, calibration, s, data.nSamples);
  runSpeedModel(*this);
  data.track->defineTrack(data.sensors, calibration, s, data.nSamples);
  data.track->makeTrackBox(s, data.nSamples);
  return true;
}

bool Session::chooseSpeedModel(int model) {
  if (model != SPEED_MODEL_ANIMAL && model != SPEED_MODEL_DEPTH_RATE) return false;
  if (data.track != nullptr && data.sensors.depthOnly()) {
    reportNoMagnetometer("a speed model");
    return false;
  }
  if (data.track == nullptr || !data.sensors.hasAxisReferences()) {
    // One literal, so that the guide's console table finds the line in the sources.
    static const char kNoRecord[] =
        "SPEED MODEL REFUSED : the data set is not a raw record (a saved track keeps its speeds)\n";
    std::fputs(kNoRecord, stderr);
    return false;
  }
  if (settings->track.dataState == DATA_TRACK) {
    static const char kSaved[] = "SPEED MODEL REFUSED : the track is saved (its speeds are fixed)\n";
    std::fputs(kSaved, stderr);
    return false;
  }
  if (model == settings->track.speedModel) return true;
  settings->track.speedModel = model;
  const bool depthRate = model == SPEED_MODEL_DEPTH_RATE;
  if (calibration.calibrated() && settings->track.dataState == DATA_CALIBRATED) {
    journal.syncAzimuth(true, calibration.tagAzimuth());
    syncRebuildStart(*this);
  }
  journal.note(depthRate ? "speed_model depth_rate" : "speed_model animal");
  std::fprintf(stderr, "SPEED MODEL %s\n", depthRate ? "depth_rate" : "animal");
  if (!calibration.calibrated() || settings->track.dataState != DATA_CALIBRATED) return true;
  const int s = settings->track.azimuthFromCursor ? playback.cursor : 0;
  if (depthRate) {
    // The pitch of the current frame is the track's; the speed from it.
    followWithDepthRate(*this, s);
  } else {
    // Back to the constant speed until SetAz runs the animal's model.
    data.track->speedModelActive = false;
    data.track->defineTrack(data.sensors, calibration, s, data.nSamples);
    data.track->makeTrackBox(s, data.nSamples);
  }
  return true;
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
