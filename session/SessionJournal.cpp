/*
 * Keeps the step lines of a session and builds the session file from them. While recording, note
 * appends steps and the sync methods append a step only when the state differs from what the last
 * noted or known step left. text() joins the configuration text, the steps, an optional bin_file
 * line and end; write commits it and reports the counts.
 */
#include "SessionJournal.h"

#include <cstdio>
#include <utility>

#include "NumberText.h"
#include "SafeFile.h"

void SessionJournal::setConfiguration(std::string text, std::string recordOfTagId,
                                      int configSteps) {
  text_ = std::move(text);
  recordOfTagId_ = std::move(recordOfTagId);
  configSteps_ = configSteps;
}

void SessionJournal::note(const std::string& line) {
  // While steps are replayed, recording is off, so replayed steps are not noted twice.
  if (!recording_) return;
  steps_.push_back(line);
}

void SessionJournal::syncAzimuth(bool calibrated, float azimuthDeg) {
  if (!recording_ || !calibrated) return;
  // An exact comparison works here because knowAzimuth stores the very value that was noted.
  if (azimuthKnown_ && azimuth_ == azimuthDeg) return;
  char line[64];
  // Nine significant digits give the float back exactly.
  std::snprintf(line, sizeof line, "rotate_tag_to %.9g", static_cast<double>(azimuthDeg));
  steps_.push_back(line);
  knowAzimuth(azimuthDeg);
}

void SessionJournal::syncTrackSet(bool trackSet) {
  if (!recording_ || trackSet == trackSet_) return;
  // "Track Set" is never cleared once set.
  if (trackSet) steps_.push_back("track_set");
  // A false value is stored without a step, so a later true notes track_set again.
  trackSet_ = trackSet;
}

void SessionJournal::syncCursor(int cursor) {
  // cursor_ starts at -1, so the first sync with any non-negative cursor notes a step.
  if (!recording_ || cursor == cursor_) return;
  steps_.push_back("cursor " + std::to_string(cursor));
  cursor_ = cursor;
}

void SessionJournal::noteUnrepeatable(const char* what) {
  if (!recording_) return;
  for (const std::string& w : unrepeatable_)
    if (w == what) return;
  unrepeatable_.push_back(what);
  std::fprintf(stderr, "SESSION : %s is not repeated by the session file (no key does it)\n", what);
}

std::string SessionJournal::text() const {
  std::string out = text_;
  // Text "abc" becomes "abc\n", so the first step starts its own line.
  if (!out.empty() && out.back() != '\n') out += '\n';
  for (const std::string& s : steps_) out += s + "\n";
  // A record that was its own configuration (tag_id) is named as a binary
  // DTAG file, so that the session file is a configuration of its own.
  if (!recordOfTagId_.empty()) out += "bin_file " + recordOfTagId_ + "\n";
  out += "end\n";
  return out;
}

bool SessionJournal::write(const char* fileName) const {
  const std::string body = text();
  SafeFile file(fileName);
  file.write(body.data(), body.size());
  if (!file.commit()) return false;
  // For example, 3 configuration steps and 2 new steps print "5 steps, 2 made in this run".
  const size_t total = steps_.size() + static_cast<size_t>(configSteps_);
  std::fprintf(stderr, "SESSION FILE %s : %d steps, %d made in this run\n",
               shownText(fileName).c_str(), static_cast<int>(total), static_cast<int>(steps_.size()));
  for (const std::string& w : unrepeatable_)
    std::fprintf(stderr, "SESSION FILE %s : %s is not in it\n", shownText(fileName).c_str(),
                 w.c_str());
  return true;
}
