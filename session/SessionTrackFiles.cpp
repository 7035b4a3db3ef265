// Track files of the central object: loading a frame-track (.vec) file with
// the angles, rates and ribbon derived from it, saving track 1 with its
// reload configuration, and loading a wtk track scene file (read by
// formats/WtkFile.h) into a track.
//
// Session::loadFrameData / writeFrameTrack read and write the .vec file
// through loadFrameTrack / saveFrameTrack (TrackFiles.h) and add the derived
// quantities, the tag-on time and the reload configuration.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Fixes.h"
#include "SessionSettings.h"
#include "Matrix.h"
#include "SafeFile.h"
#include "NumberText.h"
#include "Track.h"
#include "TrackFiles.h"
#include "WtkFile.h"
#include "constants.h"
#include "timeConvert.h"
#include "RecordMagnetometer.h"
#include "Session.h"

namespace {

// Every reload configuration "w<trackName>.txt" can be typed at the prompt.
static_assert(kConfigNameSize >= 1 + (kTrackNameSize - 1) + 4 + 1,
              "the prompt must take the longest reload configuration name");

// Room for names composed from trackName (19 characters) and a file name of
// the configuration, with their prefixes and extensions.
constexpr int kComposedNameSize = 64;
// What "Save Track" says to do first on a raw record not yet calibrated.
constexpr const char* kUncalibratedAdvice =
    "the tag is not calibrated; calibrate it first (Set, then Rec on a level stretch), then Save "
    "Track";

}  // namespace

void Session::loadFrameData(const char* fileName, Track* trk, int& count) {
  std::fprintf(stderr, "Load %s\n", shownText(fileName).c_str());
  settings->track.dataState = DATA_TRACK;
  count = loadFrameTrack(*trk, fileName);
  const int n = count;
  // An unreadable or rejected file gives no samples: nothing to derive (the
  // start-up then ends on the empty data set).
  if (n <= 0) return;
  trk->EulerFromFrame(n);
  trk->makeTrackAngles(n);
  trk->makeTrackBox(0, n);
  trk->setMaxDepth(n - 10);
  setTagOn(data.tagOnH, data.tagOnM, data.tagOnS);
}

bool Session::writeFrameTrack() {
  if (data.track != nullptr && data.sensors.depthOnly()) {
    // Its track is the depth against time: no headings, nothing to save
    // as a 3-D track; the dive tables stand.
    reportNoMagnetometer("Save Track");
    // Back out of the save mode, so that the next request does not ask again.
    settings->requests.interactionMode = MODE_TAG_GRAVITY;
    settings->track.dataState = DATA_RAW;
    return false;
  }
  if (data.track != nullptr && data.sensors.accelUnit != nullptr && !calibration.calibrated()) {
    // A raw record before its first calibration has no axes yet: its track
    // would replace a good saved one with one that cannot be loaded. Nothing
    // is written, and the program goes back to calibrating, so that the
    // advice can be followed.
    std::fprintf(stderr, "TRACK NOT SAVED : %s\n", kUncalibratedAdvice);
    settings->requests.interactionMode = MODE_TAG_GRAVITY;
    settings->track.dataState = DATA_RAW;
    return false;
  }
  std::fprintf(stderr, "Save Track %s\n", shownText(settings->requests.trackName).c_str());
  if (data.track == nullptr) return false;
  char vecName[kComposedNameSize];
  char configName[kComposedNameSize];
  std::snprintf(vecName, sizeof vecName, "%s.vec", settings->requests.trackName);
  std::snprintf(configName, sizeof configName, "w%s.txt", settings->requests.trackName);
  // The pair is saved together: the reload configuration (which holds the
  // lines a researcher added by hand) is written only after the track.
  if (!saveFrameTrack(*data.track, data.nSamples, vecName)) {
    std::fprintf(stderr, "w%s.txt KEPT : the track was not saved\n", settings->requests.trackName);
    return false;
  }

  // The reload configuration: running the program on it loads the saved track.
  SafeFile out(configName);
  FILE* f = out.stream();
  std::fprintf(f, "smooth 1\n");
  std::fprintf(f, "vec_file %s\n", vecName);
  std::fprintf(f, "tagon_hms %d %d %d\n", data.tagOnH, data.tagOnM, data.tagOnS);
  std::fprintf(f, "name %s\n", settings->requests.trackName);
  // The origin of the fixes, also when it came from the configuration of a
  // reloaded track: saving that track again keeps its georeference.
  if ((settings->contents.fixesLoaded || settings->record.fixesLatLon) && georef.fixes() != nullptr) {
    std::fprintf(f, "lat_lon_t %lf %lf %lf\n", georef.fixes()->originNorth, georef.fixes()->originEast,
                 georef.fixes()->originTime);
  }
  // The keys of the loaded configuration that still apply to the track (the
  // body, the declination, the fixes, the sound, the annotations), so that a
  // reload shows what this run showed and keeps what was added by hand.
  for (const std::string& key : journal.reloadKeys()) std::fprintf(f, "%s\n", key.c_str());
  std::fprintf(f, "end\n");
  bool all = out.commit();

  // The session file: the configuration this run was loaded from and the
  // choices made since, so that the same track can be made again.
  char sessionName[kComposedNameSize];
  std::snprintf(sessionName, sizeof sessionName, "%s_session.txt", settings->requests.trackName);
  journal.syncAzimuth(calibration.calibrated(), calibration.tagAzimuth());
  all = journal.write(sessionName) && all;
  all = writeExports() && all;
  return all;
}

// ---- the wtk track scene: decimate, normalise ----

namespace {

// Decimates each series by k into the track with the spike rule of
// reduceVec2; returns the samples made (records / k - 1, or 0 for fewer than
// two windows).
int decimateWtkRecords(const WtkRecords& rec, int records, int k, Track* track) {
  if (records / k < 2) return 0;
  TwMatrix::reduceVec2(records, k, rec.x.data(), track->x);
  TwMatrix::reduceVec2(records, k, rec.y.data(), track->y);
  TwMatrix::reduceVec2(records, k, rec.z.data(), track->z);
  TwMatrix::reduceVec2(records, k, rec.heading.data(), track->heading);
  TwMatrix::reduceVec2(records, k, rec.pitch.data(), track->pitch);
  const int made = TwMatrix::reduceVec2(records, k, rec.roll.data(), track->roll);
  return made > 0 ? made : 0;
}

// Headings (degrees) above 360 are brought into (0, 360]; negative ones stay.
void normaliseHeadings(float* heading, int n) {
  for (int i = 0; i < n; ++i) {
    double h = heading[i];
    if (h > 360.0 && std::isfinite(h)) {
      h = std::fmod(h, 360.0);
      if (h == 0.0) h = 360.0;
      heading[i] = static_cast<float>(h);
    }
  }
}

}  // namespace

void Session::loadWtkData(const char* fileName) {
  settings->track.dataState = DATA_TRACK;
  settings->contents.hasFrameData = 0;
  timeConvert::convertToUnix();
  if (data.wtkTimes == nullptr) data.wtkTimes = new double[kWtkMaxRecords]();
  const int k = data.smoothFactor > 0 ? data.smoothFactor : 1;

  int records = 0;
  int made = 0;
  {
    const WtkRecords series = readWtkFile(fileName, kWtkMaxRecords, 2 * k);  // freed below
    std::copy(series.times.begin(), series.times.end(), data.wtkTimes);
    records = series.kept;
    // Tag-on is the clock time of the earliest record: the first, as the
    // times run forward.
    if (records > 0) {
      char clock[kClockTextSize] = {};
      timeConvert::convert(data.wtkTimes[0], data.tagOnH, data.tagOnM, data.tagOnS, clock);
    }

    // Decimate by the smooth factor k into a new track of tag 1.
    data.wtkRecordCount = records;
    const int reduced = records / k;
    data.nSamples = reduced;
    data.track = new Track(&settings->record, &settings->track, 0);
    // A wtk track has no raw references and no tag calibration.
    data.sensors.clear();
    calibration.startRecord();
    data.track->allocTrackMem(reduced);
    allocTrackMem(reduced);
    made = decimateWtkRecords(series, records, k, data.track);
    if (records > 0 && made == 0)
      std::fprintf(stderr,
                   "%s: %d record%s, fewer than the %d that smooth %d needs; the file is refused\n",
                   shownText(fileName).c_str(), records, records == 1 ? "" : "s", 2 * k, k);
  }
  data.nSamples = made;
  normaliseHeadings(data.track->heading, data.nSamples);

  // The records are taken at the configured rate: one sample every
  // 1 / sampleRate seconds.
  data.track->sampleInterval = 1.0f / settings->record.sampleRate;
  settings->record.secPerSample = 1.0f / settings->record.sampleRate;
  setTagOn(data.tagOnH, data.tagOnM, data.tagOnS);
  std::fprintf(stderr, "TAGON HMS  %d:%d:%d\n", data.tagOnH, data.tagOnM, data.tagOnS);
  std::fprintf(stderr, "TAGON DEC  %g\n", settings->record.tagOnHours);
  std::fprintf(stderr, "Nrecords   %d\n", records);
}
