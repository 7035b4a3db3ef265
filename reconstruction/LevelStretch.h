// A raw record's own attitude before any calibration, and the stretches of it
// that suit a calibration: near the surface, level, steady and straight.
//
// Frames: the record's own axes (tag coordinates), as the channels hold them.
// For a record in the animal frame these are x forward, y starboard, z up;
// for a record in the tag's frame they are the tag's, and the angles below
// are the tag's, not the animal's. Angles in degrees: pitch positive when x
// dips (nose-down), roll positive when y dips (starboard-down), heading of x
// in the horizontal plane clockwise from magnetic north, -180 ... 180.
// Depth in metres, positive down.
#pragma once

#include <vector>

// Pitch, roll and (with a magnetometer vector) magnetic heading of the
// record's x axis from one sample's unit accelerometer vector `a` (up at
// rest) and unit magnetometer vector `m` (null: no heading, *heading is set
// to NaN). A zero or non-finite vector gives NaN for what it feeds.
void recordAttitude(const float a[3], const float* m, float* pitch, float* roll, float* heading);

// What the scoring reads: per-sample unit vectors of the record (tag
// coordinates) and the depth, count samples each, at `sampleRate` samples
// per second. magUnit or depth may be null (a record without a magnetometer
// or without depth): their terms are left out; so is the heading's when at
// most half of the magnetometer vectors are usable (not zero, finite).
struct LevelStretchInput {
  const float (*accelUnit)[3] = nullptr;  // unit accelerometer vector, up at rest
  const float (*magUnit)[3] = nullptr;    // unit magnetometer vector, null without one
  const float* depth = nullptr;           // m, positive down, null without one
  int count = 0;                          // samples
  double sampleRate = 0.0;                // track samples per second
  bool animalFrame = false;               // the record's axes are the animal's
  // A stretch is samples set ... rec - 1 with set >= firstSet and rec <=
  // lastRec: the cursor's reach (Set and Rec are both cursor places).
  int firstSet = 0;
  int lastRec = 0;
};

// How stretches are scored. Every term is in degrees (or worth degrees), and
// the score is their plain sum:
//   accelerometer spread  sqrt(2 (1 - R_A)) in degrees, R_A the length of the
//                         mean unit accelerometer vector (the angular
//                         deviation: steady attitude, no turning bank);
//   heading spread        sqrt(2 (1 - R_H)) in degrees, R_H the length of the
//                         mean of (cos h, sin h) of the heading of x (straight);
//   depth                 depthWeight x mean depth (near the surface);
//   depth rate            atan(|mean vertical speed| / nominalSpeed) in
//                         degrees: the pitch a steady climb or descent at
//                         that vertical speed needs, whatever the tag's axes;
//   tilt (animal frame)   |mean pitch| + |mean roll| of the stretch in the
//                         record's axes, as the calibration will take them;
//   usual attitude        (tag frame, instead of the tilt) the angle between
//                         the stretch's mean accelerometer direction and the
//                         record's usual one near the surface (the mean unit
//                         vector of the samples shallower than usualDepth, or
//                         of all when fewer than a tenth are).
// A tag-frame record's axes may sit any way on the animal (a tag upside down
// on a killer whale), so its own pitch and roll say nothing of the animal's:
// steadiness, and the attitude the animal keeps most of the time near the
// surface (taken as level), tell a level stretch there. A stretch held
// steadily in a bank or a steady climb differs from that usual attitude.
struct LevelStretchOptions {
  double minSeconds = 60.0;     // the stretch's length, s (the guide's "a minute or more")
  int minSamples = 5;           // ... and at least this many samples
  double stepFraction = 0.25;   // windows slide by this fraction of their length
  double depthWeight = 0.5;     // degrees per metre of mean depth
  double nominalSpeed = 1.5;    // m/s, for the depth-rate term
  double usualDepth = 10.0;     // m, samples shallower than this give the usual attitude
  int best = 3;                 // stretches offered, not overlapping
};

// One suggested stretch: samples set ... rec - 1 (as `calibrate set rec`).
struct LevelStretch {
  int set = 0;
  int rec = 0;
  double score = 0.0;          // degrees, smaller is better
  double accelSpread = 0.0;    // degrees
  double headingSpread = 0.0;  // degrees (0 without a magnetometer)
  double meanDepth = 0.0;      // m
  double depthRate = 0.0;      // degrees (the depth-rate term)
  double offUsual = 0.0;       // degrees from the usual attitude (tag frame; 0 otherwise)
  double meanPitch = 0.0;      // degrees, the stretch's mean in the record's axes
  double meanRoll = 0.0;       // degrees
};

// Samples of a stretch for a record at sampleRate: minSeconds of samples
// (rounded up), at least minSamples.
int levelStretchLength(double sampleRate, const LevelStretchOptions& options);

// The best `options.best` stretches that do not overlap, best first. Windows
// of levelStretchLength samples slide by stepFraction of that length from
// firstSet; a window holding a zero or non-finite vector or depth is passed
// over. Empty when the record is too short for one window within the
// cursor's reach or the input lacks the accelerometer.
std::vector<LevelStretch> suggestLevelStretches(const LevelStretchInput& input,
                                                const LevelStretchOptions& options = {});
