// Per-dive statistics operations of Session: the angle-change statistics
// between the set point and the cursor of track 1.
#include <iostream>

#include "DiveStats.h"
#include "Track.h"
#include "Session.h"

// Makes the statistics writer on the angle series of track 1 (degrees) with
// the configuration's smooth factor; opens "divestats.txt" anew. The tag-on
// clock time is echoed in decimal hours before and after.
void Session::startDiveStats() {
  const float hours = data.tagOnH + data.tagOnM / 60.0f + data.tagOnS / 3600.0f;  // tag-on clock time, h
  std::cerr << "START STATS " << hours << "\n";
  if (data.track != nullptr) {
    delete tables.diveStats;
    tables.diveStats = new DiveStats(data.track->heading, data.track->pitch, data.track->roll, data.smoothFactor);
  }
  std::cerr << "After NEW STATS " << hours << "\n";
}

// Mean changes of heading, pitch and roll per sample (degrees) from setPoint
// to the cursor, on standard error. Does nothing more before startDiveStats.
void Session::doDiveStats(const char* /*unused*/) {
  std::cerr << "DO DIVE STATS\n";
  if (tables.diveStats != nullptr) tables.diveStats->angleRateStats(section.setPoint, playback.cursor);
}
