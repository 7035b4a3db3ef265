// Median of a float series by in-place sorting, with a line on standard error.
#pragma once

class Median {
 public:
  Median() = default;

  // Sorts values[0 ... count - 1] in place, writes "med ", the value at
  // count / 2 and, when printLower, the lower half to standard error, and
  // returns values[count / 2] (the upper median).
  static float getMedian(float* values, int count, bool printLower);
};
