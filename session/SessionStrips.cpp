// The angle strips of track 1 and the suggested level stretches: the
// record's own attitude before a calibration, the suggestions
// (reconstruction/LevelStretch.h) and the calibration on one of them, which
// goes through setTagGrav as Set and Rec do.
//
// Angles in degrees (pitch nose-down positive, roll starboard-down positive,
// heading clockwise from north); depth in metres, positive down.
#include <cmath>
#include <cstdio>

#include "LevelStretch.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"

namespace {

// The cursor never goes nearer either end than this (Session::advance).
constexpr int kCursorReachMargin = 20;

}  // namespace

void Session::refreshOverview() {
  const Track* t = data.track;
  if (t == nullptr || t->z == nullptr) {
    overview = RecordOverview();
    return;
  }
  const int n = data.nSamples < t->sampleCount ? data.nSamples : t->sampleCount;
  const void* from = data.sensors.accelUnit != nullptr ? static_cast<const void*>(data.sensors.accelUnit)
                                                       : static_cast<const void*>(t);
  if (overview.madeFor == n && overview.madeFrom == from) return;
  overview = RecordOverview();
  overview.madeFor = n;
  overview.madeFrom = from;
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  overview.depth.resize(count);
  for (size_t i = 0; i < count; ++i) overview.depth[i] = -t->z[i];
  const SensorRecord& s = data.sensors;
  if (s.accelUnit == nullptr) return;  // a saved track: its own angles are drawn
  overview.pitch.resize(count);
  overview.roll.resize(count);
  overview.heading.resize(count);
  size_t headings = 0;
  for (size_t i = 0; i < count; ++i) {
    recordAttitude(s.accelUnit[i], s.magUnit != nullptr ? s.magUnit[i] : nullptr,
                   &overview.pitch[i], &overview.roll[i], &overview.heading[i]);
    if (std::isfinite(overview.heading[i])) ++headings;
  }
  overview.hasHeading = headings * 2 > count;
  LevelStretchInput in;
  in.accelUnit = s.accelUnit;
  in.magUnit = s.magUnit;
  in.depth = overview.depth.data();
  in.count = n;
  in.sampleRate = settings->record.sampleRate;
  in.animalFrame = s.animalFrameRecord;
  in.firstSet = kCursorReachMargin;
  in.lastRec = n - kCursorReachMargin;
  overview.suggestions = suggestLevelStretches(in);
}

std::vector<AngleStrip> Session::angleStrips(bool magnitudes) {
  refreshOverview();
  std::vector<AngleStrip> strips;
  const Track* t = data.track;
  const int n = overview.madeFor;
  if (t == nullptr || n <= 0) return strips;
  const SensorRecord& s = data.sensors;
  const bool raw = s.accelUnit != nullptr;
  // A record without a magnetometer (or one whose vectors are mostly
  // missing) has no heading and no |M|.
  const bool hasMag = !raw || (s.magUnit != nullptr && overview.hasHeading);
  strips.push_back({"depth m", overview.depth.data(), n, true, false});
  // The track's angles once the tag frame is calibrated (or for a saved
  // track); the record's own before. A record without a magnetometer is
  // never calibrated: its own pitch and roll (with an accelerometer), or its
  // depth alone.
  const bool trackAngles = !s.depthOnly() && (!raw || calibration.calibrated());
  if (trackAngles && t->pitch != nullptr && t->roll != nullptr) {
    strips.push_back({"pitch deg", t->pitch, n, false, false, true});
    strips.push_back({"roll deg", t->roll, n, false, true, true});
    if (hasMag && t->heading != nullptr)
      strips.push_back({"heading deg", t->heading, n, false, true});
  } else if (raw) {
    const char* prefix = s.animalFrameRecord ? "" : "tag ";
    strips.push_back({std::string(prefix) + "pitch deg", overview.pitch.data(), n, false, false, true});
    strips.push_back({std::string(prefix) + "roll deg", overview.roll.data(), n, false, true, true});
    if (hasMag)
      strips.push_back({std::string(prefix) + "heading deg (magnetic)", overview.heading.data(), n,
                        false, true});
  }
  if (magnitudes && raw) {
    if (s.accelNorm.size() >= static_cast<size_t>(n))
      strips.push_back({"|A| g", s.accelNorm.data(), n, false, false});
    if (hasMag && s.magNorm.size() >= static_cast<size_t>(n))
      strips.push_back({"|M|", s.magNorm.data(), n, false, false});
  }
  return strips;
}

const std::vector<LevelStretch>& Session::levelSuggestions() {
  refreshOverview();
  return overview.suggestions;
}

void Session::printSuggestion(int k) const {
  const std::vector<LevelStretch>& list = overview.suggestions;
  if (k < 0 || k >= static_cast<int>(list.size())) return;
  const LevelStretch& c = list[static_cast<size_t>(k)];
  // One literal, so that the guide's console table finds the line in the sources.
  // clang-format off
  std::fprintf(stderr,
               "SUGGESTED LEVEL STRETCH %d %d : %d of %d, score %.1f, mean depth %.1f m, spread of A %.1f deg, of heading %.1f deg, depth rate %.1f deg, off the usual attitude %.1f deg, pitch %.1f deg, roll %.1f deg in the record's axes\n",
               c.set, c.rec, k + 1, static_cast<int>(list.size()), c.score, c.meanDepth,
               c.accelSpread, c.headingSpread, c.depthRate, c.offUsual, c.meanPitch, c.meanRoll);
  // clang-format on
}

namespace {

// Why no stretch can be suggested for the session's record (nullptr when one can).
const char* noSuggestionWhy(Session& wp) {
  if (wp.data.track == nullptr) return "the data set is not a raw record";
  if (wp.data.sensors.depthOnly())
    return "the record has no magnetometer, so its tag frame is not calibrated";
  if (wp.data.sensors.accelUnit == nullptr) return "the data set is not a raw record";
  if (wp.levelSuggestions().empty())
    return "the record is shorter than one stretch within the cursor's reach";
  return nullptr;
}

void sayNoSuggestion(const char* why) {
  std::fprintf(stderr, "NO LEVEL STRETCH SUGGESTED : %s\n", why);
}

}  // namespace

bool Session::nextSuggestion() {
  if (const char* why = noSuggestionWhy(*this)) {
    sayNoSuggestion(why);
    return false;
  }
  const int count = static_cast<int>(overview.suggestions.size());
  overview.chosen = (overview.chosen + 1) % count;
  printSuggestion(overview.chosen);
  return true;
}

bool Session::calibrateOnSuggested() {
  if (const char* why = noSuggestionWhy(*this)) {
    sayNoSuggestion(why);
    return false;
  }
  if (settings->track.dataState == DATA_TRACK) {
    sayNoSuggestion("the track is already saved");
    return false;
  }
  const int count = static_cast<int>(overview.suggestions.size());
  if (overview.chosen < 0 || overview.chosen >= count) overview.chosen = 0;
  const LevelStretch c = overview.suggestions[static_cast<size_t>(overview.chosen)];
  printSuggestion(overview.chosen);
  // Set on the first sample of the stretch, then Rec with the cursor on the
  // sample after its last.
  section.setPoint = c.set;
  playback.cursor = c.rec;
  return setTagGrav();
}

void Session::moveCursorTo(int s) {
  const int hi = data.nSamples - kCursorReachMargin;
  if (s > hi) s = hi;
  if (s < kCursorReachMargin) s = kCursorReachMargin;
  advance(s - playback.cursor);
}
