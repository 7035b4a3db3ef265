/*
 * Fills in scenario descriptions: the record length, segments appended from legs, and three
 * ready-made scenarios. Each scenario lays out its segments and dives in time order for the
 * simulator to consume. The three factories differ only in the numbers they choose. All of them
 * set rawRate from their argument, and any field they do not assign keeps its header default.
 */
#include "TagScenario.h"

// A positive duration overrides the segments, so a record can end before or after they do.
// Otherwise the segments are summed; shortRecord's 40 + 60 + 60 + 40 gives 200 s.
double TagScenario::totalDuration() const {
  if (duration > 0.0) return duration;
  double sum = 0.0;
  for (const Segment& s : segments) sum += s.duration;
  return sum;
}

// Fields a leg does not give keep the Segment defaults, so there is no fluking and no speed
// oscillation.
void TagScenario::addLegs(std::initializer_list<Leg> legs, double speed) {
  for (const Leg& l : legs) {
    Segment s;
    s.duration = l.duration;
    s.heading = l.heading;
    s.pitch = l.pitch;
    s.roll = l.roll;
    s.speed = speed;
    segments.push_back(s);
  }
}

TagScenario TagScenario::shortRecord(double rate) {
  TagScenario sc;
  sc.rawRate = rate;
  sc.declination = 10.0;
  sc.inclination = 60.0;
  sc.mountHeading = 15.0;
  sc.mountPitch = -10.0;
  sc.mountRoll = 20.0;
  sc.turnTime = 8.0;
  // One Segment is reused, so each push copies the values set earlier. The third segment still
  // flukes at 5 degrees and 0.25 Hz, and the fourth clears fluking and speed oscillation
  // explicitly.
  Segment s;
  s.duration = 40.0; s.heading = 30.0; s.speed = 1.5;
  sc.segments.push_back(s);
  s.duration = 60.0; s.heading = 120.0; s.roll = 10.0; s.flukeAmplitude = 5.0; s.flukeFrequency = 0.25;
  sc.segments.push_back(s);
  s.duration = 60.0; s.heading = -60.0; s.roll = -15.0; s.speed = 2.0; s.speedAmplitude = 0.2;
  sc.segments.push_back(s);
  s.duration = 40.0; s.heading = 0.0; s.roll = 0.0; s.speed = 1.5; s.flukeAmplitude = 0.0; s.speedAmplitude = 0.0;
  sc.segments.push_back(s);
  Dive d;
  // The descent begins 50 s in, during the second segment.
  d.start = 50.0; d.depth = 20.0; d.descentPitch = 25.0; d.ascentPitch = 25.0; d.bottomTime = 20.0;
  sc.dives.push_back(d);
  return sc;
}

TagScenario TagScenario::steadyStretches(double rate) {
  TagScenario sc;
  sc.rawRate = rate;
  sc.declination = 10.0;
  sc.inclination = 65.0;
  sc.mountHeading = 35.0;
  sc.mountPitch = 20.0;
  sc.mountRoll = -30.0;
  sc.turnTime = 5.0;
  sc.startDepth = 5.0;
  // 30 s held stretches at 1 m/s (heading, pitch, roll); the first one is level.
  sc.addLegs({{30.0, 120.0, 0.0, 0.0},
              {30.0, -60.0, 20.0, 15.0},
              {30.0, 200.0, -15.0, -25.0},
              {30.0, 90.0, 10.0, 40.0},
              {30.0, 0.0, 0.0, 0.0}},
             1.0);
  return sc;
}

TagScenario TagScenario::humpbackDemo(double rate, double hours) {
  TagScenario sc;
  sc.rawRate = rate;
  sc.declination = -14.5;   // western North Atlantic
  sc.inclination = 66.0;
  sc.mountHeading = 12.0;
  sc.mountPitch = -8.0;
  sc.mountRoll = 15.0;
  sc.turnTime = 20.0;
  sc.maxPitchRate = 3.0;
  sc.tagOnHour = 10;
  sc.tagOnMinute = 30;
  sc.tagOnSecond = 0;
  const double total = hours * 3600.0;
  // A deterministic sequence of course changes: a humpback wandering and
  // feeding, with a few faster transits.
  const double headings[] = {40.0, 75.0, 10.0, -35.0, -80.0, -20.0, 25.0, 160.0, 120.0, 65.0, -150.0, -110.0};
  const double speeds[] = {1.4, 1.6, 1.2, 1.8, 1.5, 1.3, 2.0, 1.6, 1.4, 1.7, 1.5, 1.2};
  const double rolls[] = {0.0, 5.0, -5.0, 0.0, 10.0, 0.0, -8.0, 0.0, 5.0, 0.0, -5.0, 0.0};
  double t = 0.0;
  int i = 0;
  // Segments are added until their sum reaches total, so the last one can run past it. Setting
  // duration below cuts the record to exactly hours times 3600 s.
  while (t < total) {
    Segment s;
    // Durations cycle through 420, 480, 540 and 600 s. Headings, speeds and rolls repeat every 12
    // segments.
    s.duration = 420.0 + 60.0 * (i % 4);
    s.heading = headings[i % 12];
    s.speed = speeds[i % 12];
    s.roll = rolls[i % 12];
    s.flukeAmplitude = 6.0;
    s.flukeFrequency = 0.15;
    s.speedAmplitude = 0.05;
    sc.segments.push_back(s);
    t += s.duration;
    ++i;
  }
  sc.duration = total;
  // Dives every 10 to 14 minutes after a first quarter hour at the surface.
  const double depths[] = {45.0, 120.0, 80.0, 150.0, 30.0, 95.0, 60.0, 135.0};
  const double bottoms[] = {120.0, 200.0, 160.0, 240.0, 90.0, 180.0, 140.0, 220.0};
  double start = 900.0;
  int k = 0;
  // No dive starts in the last 15 minutes. The spacing between dive starts cycles from 600 to 840
  // s, and depths and bottom times repeat every 8 dives. For 3 hours, dives start at 900, 1500,
  // 2160 s and so on, while the start stays below 9900 s.
  while (start < total - 900.0) {
    Dive d;
    d.start = start;
    d.depth = depths[k % 8];
    d.descentPitch = 35.0;
    d.ascentPitch = 30.0;
    d.bottomTime = bottoms[k % 8];
    sc.dives.push_back(d);
    start += 600.0 + 60.0 * (k % 5);
    ++k;
  }
  return sc;
}
