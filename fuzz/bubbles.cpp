// Fuzz target: the bubble-range reader.
#include <cstddef>
#include <cstdint>

#include "SessionSettings.h"
#include "centralObject.h"
#include "trackFuzzSupport.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& wp = centralObject();
  wp.data.smoothFactor = 1 + static_cast<int>(size % 5);  // the configuration's smooth
  const char* name = writeFuzzInput("bubbles", data, size);
  wp.loadBubbleRanges(name);
  long long sum = 0;
  for (int b = 0; b < wp.annotations.bubbleCount; ++b) sum += static_cast<long long>(wp.annotations.bubbleStart[b]) + wp.annotations.bubbleEnd[b];
  (void)sum;
  return 0;
}
