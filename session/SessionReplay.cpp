// Repeating a session: the steps a configuration holds (SessionSteps.h)
// replayed after the load through the same operations the window's clicks and
// keys call, and the outputs a run without a window writes besides the track
// files (the dive tables again on the final track, the toolbox exports).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fixes.h"
#include "GeorefOutputs.h"
#include "Histo.h"
#include "SafeFile.h"
#include "Session.h"
#include "SessionSettings.h"
#include "ToolboxExport.h"
#include "Track.h"

namespace {

// Why a step cannot be done now, or nullptr when it can.
const char* stepRefusal(const Session& wp, const SessionStep& step) {
  const bool raw = wp.data.track != nullptr && wp.data.sensors.hasAxisReferences();
  const bool calibrated = raw && wp.calibration.calibrated() &&
                          wp.settings->track.dataState == DATA_CALIBRATED;
  const bool fixes = wp.georef.fixes() != nullptr && wp.georef.fixes()->fixCount > 0;
  switch (step.kind) {
    case StepKind::Calibrate:
      if (wp.data.sensors.depthOnly())
        return "the record has no magnetometer (depth profile and dives only)";
      if (!raw) return "the data set is not a raw record";
      if (wp.settings->track.dataState == DATA_TRACK) return "the track is already saved";
      return nullptr;
    case StepKind::TypedAzimuth:
    case StepKind::FitAzimuth:
    case StepKind::DiveAzimuth:
    case StepKind::RotateTo:
    case StepKind::SetAz:
      return calibrated ? nullptr : "the tag is not calibrated (a calibrate step comes first)";
    case StepKind::SpeedModel:
      return raw ? nullptr : "the data set is not a raw record";
    case StepKind::SpeedFit:
      if (wp.settings->track.speedModel == SPEED_MODEL_DEPTH_RATE)
        return "the depth-rate speed has no parameters to fit (speed_model animal first)";
      [[fallthrough]];
    case StepKind::GeorefToggle:
    case StepKind::GeorefStep:
    case StepKind::GeorefUndo:
    case StepKind::GeorefFit:
    case StepKind::GeorefDrift:
      if (wp.data.track == nullptr) return "there is no track";
      if (wp.data.sensors.depthOnly())
        return "the record has no magnetometer (depth profile and dives only)";
      return fixes ? nullptr : "no fixes are loaded";
    default:
      return wp.data.track != nullptr ? nullptr : "there is no track";
  }
}

// The sample of a place on track 1, or -1 after the refusal line.
int placeSample(const Session& wp, const SessionStep& step, const SamplePlace& place) {
  const int n = wp.data.nSamples;
  const int s = sampleOfPlace(place, wp.settings->record.tagOnSec, wp.settings->record.secPerSample,
                              n);
  if (s < 0)
    std::fprintf(stderr, "SESSION STEP REFUSED : %s : %s is outside the track (samples 0 ... %d)\n",
                 (step.key + " " + step.values).c_str(), place.text.c_str(), n - 1);
  return s;
}

}  // namespace

int Session::startJournal(const ConfigResult& config) {
  journal.setConfiguration(config.text, config.recordOfTagId, static_cast<int>(config.steps.size()));
  journal.setReloadKeys(config.reloadKeys);
  exports = config.exports;
  journal.setRecording(false);
  const int refused = replaySteps(config.steps);
  journal.setRecording(true);
  // What the replayed steps left is what the session file already says.
  journal.knowAzimuth(calibration.tagAzimuth());
  journal.knowTrackSet(settings->track.azimuthFromCursor);
  journal.knowCursor(playback.cursor);
  return refused;
}

int Session::replaySteps(const std::vector<SessionStep>& steps) {
  int refused = 0;
  const int total = static_cast<int>(steps.size());
  for (int i = 0; i < total; ++i) {
    const SessionStep& step = steps[i];
    const std::string shown = step.values.empty() ? step.key : step.key + " " + step.values;
    std::fprintf(stderr, "SESSION STEP %d of %d : %s\n", i + 1, total, shown.c_str());
    const char* why = stepRefusal(*this, step);
    if (why != nullptr) {
      std::fprintf(stderr, "SESSION STEP REFUSED : %s : %s\n", shown.c_str(), why);
      ++refused;
      continue;
    }
    bool done = true;
    switch (step.kind) {
      case StepKind::Calibrate: {
        if (step.automatic) {
          // The best suggested stretch, named so that the run can be
          // repeated with calibrate <set> <rec>.
          overview.chosen = 0;
          const int before = calibration.calibrations();
          done = calibrateOnSuggested();
          // A configured tag_azimuth fit or dives that refused after the
          // calibration has said why in its own line.
          if (!done && calibration.calibrations() == before)
            std::fprintf(stderr, "SESSION STEP REFUSED : %s : no calibration on a suggested stretch\n",
                         shown.c_str());
          break;
        }
        const int set = placeSample(*this, step, step.place[0]);
        const int rec = placeSample(*this, step, step.place[1]);
        if (set < 0 || rec < 0) {
          done = false;
          break;
        }
        // Set on `set`, then Rec with the cursor on `rec`.
        section.setPoint = set;
        playback.cursor = rec;
        done = calibrateTag();
        if (!done) {
          std::fprintf(stderr, "SESSION STEP REFUSED : %s : no calibration on samples %d ... %d\n",
                       (step.key + " " + step.values).c_str(), set, rec);
          break;
        }
        // A tag_azimuth fit or dives before the first calibrate: its own
        // line says why when it cannot be done.
        done = runConfiguredAzimuthMethod();
        break;
      }
      case StepKind::TypedAzimuth:
        done = typeTagAzimuth(step.values.c_str());
        break;
      case StepKind::FitAzimuth:
        done = fitTagAzimuth();
        break;
      case StepKind::DiveAzimuth:
        done = diveTagAzimuth();
        break;
      case StepKind::RotateTo:
        calibration.setTagAzimuth(static_cast<float>(step.degrees));
        reportTagAzimuth("rotate");
        break;
      case StepKind::SetAz:
        done = setTagAzim();
        break;
      case StepKind::TrackSet:
        settings->track.azimuthFromCursor = true;
        break;
      case StepKind::Cursor: {
        const int c = placeSample(*this, step, step.place[0]);
        done = c >= 0;
        if (done) playback.cursor = c;
        break;
      }
      case StepKind::ClipEnd: {
        const int c = placeSample(*this, step, step.place[0]);
        done = c >= 0;
        if (done) {
          playback.cursor = c;
          const int before = data.nSamples;
          clipEnd();
          done = data.nSamples != before || c == before;
        }
        break;
      }
      case StepKind::GeorefToggle:
        toggleGeoref();
        break;
      case StepKind::GeorefStep:
        adjustForward();
        break;
      case StepKind::GeorefUndo:
        undoLastAdjustment();
        break;
      case StepKind::GeorefFit:
        fit_197a();
        break;
      case StepKind::GeorefDrift:
        driftToFixes();
        break;
      case StepKind::SpeedFit:
        Optimize();
        break;
      case StepKind::SpeedModel:
        done = chooseSpeedModel(step.model);
        break;
    }
    if (!done) ++refused;
  }
  return refused;
}

bool Session::writeExports() {
  if (exports.empty() || data.track == nullptr) return true;
  const Track& t = *data.track;
  const int n = std::min(data.nSamples, t.sampleCount);
  const double interval = t.sampleInterval > 0.0f ? t.sampleInterval : settings->record.secPerSample;
  std::vector<float> depth(n), speed(n);
  for (int i = 0; i < n; ++i) {
    depth[i] = -t.z[i];
    // The speed the positions imply: the step to the next sample (the last
    // sample keeps the one before it).
    const int a = i + 1 < n ? i : i - 1;
    speed[i] = a >= 0 ? static_cast<float>(std::sqrt(std::pow(t.x[a + 1] - t.x[a], 2.0) +
                                                     std::pow(t.y[a + 1] - t.y[a], 2.0) +
                                                     std::pow(t.z[a + 1] - t.z[a], 2.0)) /
                                           interval)
                      : 0.0f;
  }
  ToolboxExport e;
  e.count = n;
  // The interval is a float: its rate is good to seven digits (0.2 s gives
  // 5 Hz, not 4.99999992549).
  if (interval > 0.0) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.7g", 1.0 / interval);
    e.rate = std::strtod(rate, nullptr);
  }
  e.depth = depth.data();
  e.pitch = t.pitch;
  e.roll = t.roll;
  e.heading = t.heading;
  e.speed = speed.data();
  e.east = t.x;
  e.north = t.y;
  e.up = t.z;
  // Latitude and longitude from the fixes' origin, as geoTimeLatLon.csv gives them.
  std::vector<double> lat, lon;
  const Fixes* fixes = georef.fixes();
  if (fixes != nullptr && (settings->contents.fixesLoaded || settings->record.fixesLatLon) &&
      fixes->originNorth >= -90.0 && fixes->originNorth <= 90.0 && !settings->track.georefShiftPending) {
    lat.resize(n);
    lon.resize(n);
    for (int i = 0; i < n; ++i) latLonOfTrack(*fixes, t.x[i], t.y[i], lat[i], lon[i]);
    e.latitude = lat.data();
    e.longitude = lon.data();
  }
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", data.tagOnH, data.tagOnM, data.tagOnS);
  e.tagOn = clock;
  e.source = data.dataFileName;
  char value[64];
  std::snprintf(value, sizeof value, "%.9g", static_cast<double>(calibration.tagAzimuth()));
  e.settings.push_back({"tag_azimuth_deg", value});
  std::snprintf(value, sizeof value, "%.9g", static_cast<double>(settings->record.declination));
  e.settings.push_back({"declination_deg", value});
  std::snprintf(value, sizeof value, "%.9g", static_cast<double>(settings->track.defaultSpeed));
  e.settings.push_back({"speed_m_s", value});
  e.settings.push_back({"track_name", settings->requests.trackName});
  bool all = true;
  for (const std::string& name : exports) {
    const bool nc = name.size() > 3 && name.compare(name.size() - 3, 3, ".nc") == 0;
    all = (nc ? writeToolboxNetcdf(name.c_str(), e) : writeToolboxCsv(name.c_str(), e)) && all;
  }
  return all;
}

void Session::writeDiveTables() {
  if (data.track == nullptr) return;
  Track& t = *data.track;
  tables.setDepthHisto(new Histo(10, data.nSamples - 10));
  {
    SafeFile hist("DepthHist.csv");
    tables.depthHisto()->depthHisto(t.z, 10, data.nSamples - 10, 5.0f, 500.0f, hist.stream());
    hist.commit();
  }
  findDives();
  writeDiveList();
}
