// Fuzz target: the chart image reader on files of any size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ChartImage.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = writeFuzzInput("chart", data, size);
  // One image for the run, as the program has one: each load reuses its
  // buffer instead of mapping and zeroing 6 MB anew.
  static ChartImage chart;
  if (!chart.load(name)) std::abort();
  const long want = size < static_cast<size_t>(ChartImage::kBytes) ? static_cast<long>(size)
                                                                    : ChartImage::kBytes;
  if (chart.bytesRead != want) std::abort();
  // The whole image is readable; what the file gave is there, the rest black.
  unsigned sum = 0;
  for (long i = 0; i < ChartImage::kBytes; i += 4099) sum += chart.pixels[i];
  for (long i = 0; i < chart.bytesRead; ++i)
    if (chart.pixels[i] != data[i]) std::abort();
  if (chart.bytesRead < ChartImage::kBytes && chart.pixels[ChartImage::kBytes - 1] != 0) std::abort();
  (void)sum;
  return 0;
}
