// When a depth sample is part of a dive: the one rule that the dive list
// (diveClasses) and the per-dive statistics (DiveStats) share. Each detector
// keeps its own conventions on top of it: which sample it names as a dive's
// start and end, and how short a dive it keeps.
//
// Other 3 m limits in the code are separate rules that happen to use the same
// depth (the speed-calibration and lunge logs, the flow-noise dead reckoning);
// changing this one does not change them.
#pragma once

// m, z (z = -depth, negative below the surface): samples deeper than this are
// in a dive; a sample at exactly 3 m is at the surface.
constexpr float kDiveDepthZ = -3.0f;

// True for a sample deeper than 3 m; a depth that is not a number is not a
// dive sample.
inline bool isDiveSample(float z) {
  return z < kDiveDepthZ;
}
