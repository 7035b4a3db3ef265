// What a dive is: the one rule that every dive consumer shares (the dive list
// diveClasses with its tables and the stepping keys, the per-dive statistics
// DiveStats), and how a dive divides into descent, bottom and ascent.
//
// Depths here are metres below the surface (positive down); the track's z is
// -depth. A dive is a run of samples deeper than the surface level that goes
// deeper than the dive depth somewhere: it begins when the animal leaves the
// surface level and is over when it is back at the surface level or above
// (or at a depth that is not a number). With the surface level equal to the
// dive depth (the default, 3 m) a dive is simply a run of samples deeper than
// 3 m; a sample at exactly that depth is at the surface. A shallower surface
// level gives a hysteresis: a rise that stays below it does not end a dive.
//
// Each consumer keeps its own conventions on top of the rule: which sample it
// names as a dive's start and end, where its scan begins, and any shortest
// dive of its own.
//
// Other 3 m limits in the code are separate rules that happen to use the same
// depth (the speed-calibration and lunge logs, the flow-noise dead reckoning);
// the dive keys do not change them.
#pragma once

// The researcher's dive definition (configuration keys dive_depth,
// dive_surface, dive_min_duration, dive_bottom).
struct DiveSettings {
  float depth = 3.0f;            // m, a dive goes deeper than this
  float surface = 3.0f;          // m, a dive is over at this depth or shallower (when given)
  bool surfaceGiven = false;     // false: the surface level is `depth`
  float minDuration = 0.0f;      // s, shorter dives are left out
  float bottomFraction = 0.85f;  // the bottom phase is deeper than this fraction of the maximum

  // m, the depth at which a dive is over.
  float surfaceLevel() const { return surfaceGiven ? surface : depth; }
};

// One run of samples deeper than the surface level: samples first ... last.
struct DiveRun {
  int first = -1;         // first sample deeper than the surface level; -1: no run
  int last = -1;          // last such sample
  bool underWay = false;  // the run reaches the last sample of the series
  bool found() const { return first >= 0; }
};

// The phases of one dive from start (the surface sample before it) to end
// (the surface sample after it, or the last sample of a dive still under way
// there). Bottom: from the first to the last sample deeper than
// bottomFraction x the dive's maximum depth; descent before it, ascent after.
struct DivePhases {
  int bottomStart = 0;        // first sample of the bottom phase
  int bottomEnd = 0;          // last sample of the bottom phase
  float maxDepth = 0.0f;      // m, positive down
  float descentDuration = 0.0f, bottomDuration = 0.0f, ascentDuration = 0.0f;  // s
  // m/s, positive: depth gained over the descent, depth lost over the
  // ascent, each divided by the phase's duration; not a number for a phase
  // of no duration or with a depth that is not a number at its ends.
  float descentRate = 0.0f, ascentRate = 0.0f;
  // degrees, positive nose-down: mean pitch over the steps of each phase
  // (descent samples start ... bottomStart - 1, ascent samples bottomEnd + 1
  // ... end); not a number without pitch or without steps.
  float descentPitch = 0.0f, ascentPitch = 0.0f;
};

class DiveRule {
 public:
  DiveRule() = default;  // dives deeper than 3 m, no hysteresis, no shortest dive
  explicit DiveRule(const DiveSettings& settings);

  // z (m, negative down) deeper than the surface level: the sample keeps a
  // dive going. Not a number: false.
  bool belowSurface(float z) const { return z < surfaceZ_; }
  // z deeper than the dive depth: a run holding such a sample is a dive.
  bool passesDepth(float z) const { return z < depthZ_; }

  // The first dive whose first sample lies at from or later in z[0 ... n-1];
  // a run that never passes the dive depth is passed over. No run found:
  // first = -1.
  DiveRun next(const float* z, int from, int n) const;
  // A dive from sample start to sample end lasts (end - start) x secPerSample
  // seconds; false when that is shorter than the shortest dive kept.
  bool longEnough(int start, int end, float secPerSample) const;
  // The phases of the dive start ... end whose deepest sample is deepest.
  // pitch may be null (no orientation).
  DivePhases phases(const float* z, const float* pitch, int start, int end, int deepest,
                    float secPerSample) const;

  const DiveSettings& settings() const { return settings_; }

 private:
  DiveSettings settings_;
  float depthZ_ = -3.0f;    // m, z a dive must go below
  float surfaceZ_ = -3.0f;  // m, z at or above which a dive is over
};
