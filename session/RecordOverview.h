// What the angle strips of the window show of track 1, and the level
// stretches suggested for the calibration: the record's own attitude before
// any calibration (its own axes: the tag's for a tag-frame record), the
// depth, the sensor vectors' lengths, the suggested stretches and which one
// is chosen. Owned by the Session (Session::overview); made anew when the
// record or its length changes (Session::refreshOverview).
#pragma once

#include <string>
#include <vector>

#include "LevelStretch.h"

// One strip: a per-sample series (count values) and its label.
struct AngleStrip {
  std::string label;            // "depth m", "tag pitch deg", "heading deg (magnetic)", ...
  const float* values = nullptr;
  int count = 0;
  bool downward = false;        // larger values drawn lower (depth)
  bool circular = false;        // degrees -180 ... 180, wrapping (heading, roll)
  bool symmetric = false;       // an angle drawn about 0 (pitch, roll)
};

struct RecordOverview {
  // Per sample of track 1 (madeFor values each): pitch, roll, heading of the
  // record's own x axis (degrees; LevelStretch.h), and depth (m, positive down).
  std::vector<float> pitch, roll, heading, depth;
  std::vector<LevelStretch> suggestions;  // best first
  int chosen = 0;                         // the suggestion "Calibrate on Suggested" takes
  int madeFor = -1;                       // samples the series were made for; -1: none yet
  bool hasHeading = false;                // more than half of the samples have a heading
  const void* madeFrom = nullptr;         // the record's accelerometer series they came from
};
