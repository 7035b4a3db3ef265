// Holding a stepped control value (a zoom, a gain, a brightness) within its
// bounds, so that a long run of one step neither reaches 0 or infinity nor
// leaves the range from which the opposite step brings it back.
#pragma once

// v held within lo ... hi (lo <= hi); a v that is not a number gives lo.
inline float heldWithin(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return v;
}
