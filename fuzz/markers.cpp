// Fuzz target: the marker-file reader, for tag 1 and tag 2.
#include <cstddef>
#include <cstdint>

#include "SessionSettings.h"
#include "centralObject.h"
#include "trackFuzzSupport.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& wp = centralObject();
  const char* name = writeFuzzInput("markers", data, size);
  wp.getMarkers(name, size % 2 == 0 ? 1 : 2);
  // Every marker the reader reports must be readable, with a colour row of
  // the colour table.
  long long sum = 0;
  for (int tag = 1; tag <= 2; ++tag) {
    const MarkerList& m = wp.annotations.markers(tag);
    if (m.colour.size() != m.sample.size()) __builtin_trap();
    for (int i = 0; i < m.count(); ++i) {
      sum += m.sample[i];
      if (m.colour[i] < 0 || m.colour[i] >= kMarkerColourCount) __builtin_trap();
    }
  }
  (void)sum;
  return 0;
}
