// Description of a simulated tag deployment: how the animal moves, where the
// tag sits on it and what the sensors see.
//
// Frames: world x east, y north, z up (metres, z = -depth). Body axes of the
// animal: x starboard, y forward, z dorsal. Angles in degrees: heading 0 north,
// 90 east; pitch positive nose-down; roll positive when the starboard side goes
// down. Rates in degrees per second, speeds in metres per second.
#pragma once

#include <initializer_list>
#include <vector>

struct TagScenario {
  // One stretch of steady swimming. Heading, pitch, roll, speed and fluking
  // move smoothly (a raised-cosine ramp of `turnTime` seconds) from the values
  // reached at the end of the previous segment to the values given here.
  struct Segment {
    double duration = 60.0;        // s
    double heading = 0.0;          // degrees true, 0 north, 90 east
    double pitch = 0.0;            // degrees nose-down, added to any dive pitch
    double roll = 0.0;             // degrees, starboard side down positive
    double speed = 1.5;            // m/s through the water
    double flukeAmplitude = 0.0;   // degrees of pitch oscillation (fluking)
    double flukeFrequency = 0.2;   // Hz of the fluking stroke
    double speedAmplitude = 0.0;   // m/s of speed oscillation, at twice the stroke rate
  };

  // One dive: descend at a fixed pitch to a depth, stay level, ascend to the
  // surface depth. The dive pitch changes at most `maxPitchRate`.
  struct Dive {
    double start = 0.0;            // s after tag-on when the descent begins
    double depth = 50.0;           // m, depth of the bottom phase
    double descentPitch = 30.0;    // degrees nose-down during the descent
    double ascentPitch = 30.0;     // degrees nose-up during the ascent (a positive number)
    double bottomTime = 60.0;      // s spent level at depth
  };

  double rawRate = 50.0;           // Hz, sensor sampling rate
  double duration = 0.0;           // s; 0 means the sum of the segment durations
  double turnTime = 10.0;          // s, length of the ramp between two segments
  double maxPitchRate = 4.0;       // degrees/s, rate limit of the dive pitch
  double startDepth = 1.0;         // m at tag-on
  double surfaceDepth = 1.0;       // m at which an ascent levels out
  double declination = 0.0;        // degrees, east positive
  double inclination = 60.0;       // degrees, field dips below the horizontal
  double fieldStrength = 0.5;      // magnetometer units (gauss-like)
  // An uncalibrated magnetometer: each reading is magScale * field + magOffset
  // per axis of the right-handed tag frame (soft-iron scale; hard-iron offset
  // in field units). The defaults read the field itself.
  double magOffset[3] = {0.0, 0.0, 0.0};
  double magScale[3] = {1.0, 1.0, 1.0};
  // Tag on the animal: the tag's axes expressed in the body frame by the same
  // heading-pitch-roll rotation as the body in the world.
  double mountHeading = 0.0;       // degrees
  double mountPitch = 0.0;         // degrees
  double mountRoll = 0.0;          // degrees
  int tagOnHour = 10;              // clock time of the first sample
  int tagOnMinute = 0;
  int tagOnSecond = 0;
  double surfaceTemperature = 12.0;     // degrees C
  double temperatureGradient = -0.02;   // degrees C per metre of depth

  std::vector<Segment> segments;
  std::vector<Dive> dives;

  // Total length of the record, s.
  double totalDuration() const;

  // A stretch given by its length (s) and the heading, pitch and roll (degrees)
  // it steers to; addLegs appends one segment per leg at `speed` m/s, without
  // fluking.
  struct Leg {
    double duration, heading, pitch, roll;
  };
  void addLegs(std::initializer_list<Leg> legs, double speed);

  // A few minutes of level swimming with turns and one shallow dive: small
  // enough for unit tests.
  static TagScenario shortRecord(double rawRate = 50.0);
  // Constant level orientation stretches (no fluking, no dives) with an
  // oblique tag mount: the sensors see no kinematic acceleration there.
  static TagScenario steadyStretches(double rawRate = 50.0);
  // A few-hour humpback-like record with repeated dives and fluking.
  static TagScenario humpbackDemo(double rawRate = 10.0, double hours = 3.0);
};
