// What a session did, kept so that "Save Track" can write it as a
// configuration that repeats it: the configuration the record was loaded
// from, then the keys of every choice made since (SessionSteps.h), in order.
//
// The configuration's text is kept up to the word that ended its reading
// (`end`, or `tag_id`, whose record is the configuration file itself and is
// named by `bin_file` instead); the steps it already held are part of that
// text, so a session file loaded and worked on further is saved with its
// old steps followed by the new ones.
//
// Steps are noted by the session's operations while the journal records
// (not while a configuration's steps are replayed). State that the window
// changes without a step of its own (the rotate arrows, "Track Set", the
// cursor under a rebuild that starts there) is written as the step that sets
// it, just before the next step that depends on it and at the save.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class SessionJournal {
 public:
  // The configuration's text up to the word that ended its reading, and,
  // when that word was tag_id, the name of the record it named (the
  // configuration file itself).
  // configSteps: how many steps the configuration itself held.
  void setConfiguration(std::string text, std::string recordOfTagId, int configSteps);
  const std::string& configurationText() const { return text_; }
  // The keys the reload configuration of a saved track keeps (ConfigResult::reloadKeys).
  void setReloadKeys(std::vector<std::string> keys) { reloadKeys_ = std::move(keys); }
  const std::vector<std::string>& reloadKeys() const { return reloadKeys_; }

  // Whether operations note their steps (off while a configuration's steps
  // are replayed).
  void setRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }

  // Notes one step line ("calibrate 100 500").
  void note(const std::string& line);
  // The steps noted so far.
  const std::vector<std::string>& steps() const { return steps_; }

  // State the steps depend on, compared with what the steps noted so far
  // leave: when they differ, the step that sets it is noted first.
  // Azimuth in degrees (the exact value the rotate arrows reached).
  void syncAzimuth(bool calibrated, float azimuthDeg);
  void syncTrackSet(bool trackSet);
  void syncCursor(int cursor);
  // What a step noted or replayed left, so that no sync step repeats it.
  void knowAzimuth(float azimuthDeg) { azimuth_ = azimuthDeg; azimuthKnown_ = true; }
  void knowTrackSet(bool trackSet) { trackSet_ = trackSet; }
  void knowCursor(int cursor) { cursor_ = cursor; }

  // A choice that no key repeats was made (named once on the console).
  void noteUnrepeatable(const char* what);

  // The session file's text: the configuration, the steps, `end`.
  std::string text() const;
  // Writes it as fileName through the safe writer; true once it is on the
  // disk ("SESSION FILE <name> : <n> steps, <k> of them made in this run"),
  // false after the failure line.
  bool write(const char* fileName) const;

 private:
  std::string text_;
  std::string recordOfTagId_;
  int configSteps_ = 0;
  std::vector<std::string> reloadKeys_;
  std::vector<std::string> steps_;
  bool recording_ = true;
  bool azimuthKnown_ = false;
  float azimuth_ = 0.0f;
  bool trackSet_ = false;
  int cursor_ = -1;
  std::vector<std::string> unrepeatable_;
};
