// Median of a float series by in-place selection sort.
#include "median.h"

#include <cassert>
#include <iostream>

namespace {
// Values at or above this bound are never picked by the sort and so collect,
// unordered, at the tail of the series.
constexpr float kSortBound = 99999.0f;
}  // namespace

float Median::getMedian(float* values, int count, bool printLower) {
  assert(values != nullptr && count >= 1);
  for (int i = 0; i < count - 1; i++) {
    float smallest = kSortBound;
    int pick = i;  // nothing below the bound left: position i stays as it is
    for (int j = i; j < count; j++) {
      if (values[j] < smallest) {  // strictly smaller: the first of equals wins
        smallest = values[j];
        pick = j;
      }
    }
    float t = values[i];
    values[i] = values[pick];
    values[pick] = t;
  }
  const int mid = count / 2;
  std::cerr << "med " << values[mid] << " ";
  if (printLower)
    for (int i = 0; i < mid; i++) std::cerr << values[i] << " ";
  std::cerr << "\n";
  return values[mid];
}
