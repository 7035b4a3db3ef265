// Fuzz target: the bubble-range reader.
#include <cstddef>
#include <cstdint>

#include "SessionSettings.h"
#include "centralObject.h"
#include "trackFuzzSupport.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& wp = centralObject();
  // The smooth factor runs from 1 to 5 with the input size, so a 7-byte input is read with 3.
  wp.data.smoothFactor = 1 + static_cast<int>(size % 5);  // the configuration's smooth
  const char* name = writeFuzzInput("bubbles", data, size);
  wp.loadBubbleRanges(name);
  long long sum = 0;
  const SampleRanges& ranges = wp.annotations.bubbleRanges();
  // Every range needs both ends, so start and end lists of unequal length stop the run.
  if (ranges.end.size() != ranges.start.size()) __builtin_trap();
  // Both bounds of each counted range are read, so a count larger than the lists reads past them.
  for (int b = 0; b < ranges.count(); ++b)
    sum += static_cast<long long>(ranges.start[b]) + ranges.end[b];
  (void)sum;
  return 0;
}
