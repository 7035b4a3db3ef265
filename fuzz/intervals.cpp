// Fuzz target: the averaging-interval reader and the interval average of a
// small series over what it read.
#include <cstddef>
#include <cstdint>

#include "combineSamples.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // normalize writes "spirals.txt" into the working directory.
  FuzzScratchDir scratch("intervals");
  writeFuzzFile("avg.txt", data, size);
  const float factor = 1.0f + static_cast<float>(size % 5);  // the configuration's smooth
  combineSamples avg("avg.txt", factor);
  // A short series keeps each run quick: the average is no longer than it.
  float series[300];
  for (int i = 0; i < 300; ++i) series[i] = static_cast<float>(i % 17);
  avg.normalize(300, series);
  return 0;
}
