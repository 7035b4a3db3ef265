// The tag azimuth read from the dives of a record without fixes.
//
// On the steep edges of a dive the animal pitches nose-down (descent) or
// nose-up (ascent) along its own forward axis, with little roll. In the
// level frame of the tag calibration (horizK, horizH horizontal, gravityDir
// down; tag coordinates) the accelerometer's up direction then leans away
// from the vertical along the forward axis: backwards on a descent (the up
// direction has the component -sin(pitch) along forward), forwards on an
// ascent. The signed horizontal lean summed over an edge points forward; its
// direction from horizK towards horizH is the tag azimuth in the
// calibration's convention (TagCalibration). Angles in degrees; depths as
// track z (m, z = -depth).
#pragma once

class DiveRule;
class TagCalibration;

// A sample counts when the up direction leans at least this far from the
// calibration's vertical (degrees): pitch, roll and the lean of fluking
// together, so that a few degrees of roll or stroke cannot outweigh the pitch.
constexpr double kDiveSteepTiltDeg = 20.0;
// An edge is used when it holds at least this many seconds of steep samples.
constexpr double kDiveMinEdgeSeconds = 5.0;
// Fewer usable edges than this give no estimate (two dives: each edge a
// separate estimate, so that their spread says how well they agree).
constexpr int kDiveMinEdges = 4;

struct DiveAzimuthResult {
  bool estimated = false;   // false: fewer than kDiveMinEdges usable edges
  double azimuthDeg = 0.0;  // -180 ... 180
  int dives = 0;            // dives of the dive rule in the record
  int edgesUsed = 0;        // descents and ascents with enough steep samples
  int edgesLeftOut = 0;     // edges with too few steep samples (shallow edges, short dives)
  // Root mean square of the per-edge azimuths about azimuthDeg, degrees.
  double spreadDeg = 0.0;
};

// The azimuth from the dive edges of z[0 ... n-1] (dives by rule, secPerSample
// s per sample) and the unit accelerometer vectors accelUnit (tag
// coordinates, n samples), in the level frame of a calibrated tag. Descents
// run from a dive's start to its bottom phase, ascents from the bottom phase
// to its end (DiveRule::phases); the ascent of a dive still under way at the
// end of the record is left out. A steep sample counts only while the depth
// changes the way its edge goes (over the samples either side of it).
DiveAzimuthResult azimuthFromDives(const float* z, const float (*accelUnit)[3], int n,
                                   float secPerSample, const DiveRule& rule,
                                   const TagCalibration& calibration);
