// Fuzz target: the vessel-track reader, the vessel's row at clock times and
// the offsets of the rows the scene draws.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "VesselTrack.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FILE* sink = std::fopen("/dev/null", "w");
  const char* name = writeFuzzInput("vessel", data, size);
  VesselTrack v;
  v.load(name, sink != nullptr ? sink : stderr);
  if (v.keptRows > v.capacity) std::abort();
  double sum = 0.0;
  const double lat0 = v.keptRows > 0 ? v.lats[0] : 0.0;
  const double lon0 = v.keptRows > 0 ? v.lons[0] : 0.0;
  const float a = VesselTrack::lonScale(lat0);
  for (int i = 0; i < v.keptRows; ++i) {
    float east = 0.0f, north = 0.0f;
    v.offsetOf(i, lat0, lon0, a, east, north);
    sum += east + north;
  }
  // Clock times around and inside the track, and wild ones.
  const double hours[] = {0.0, -1e300, 1e300, NAN, INFINITY, 12.0,
                          v.keptRows > 0 ? 24.0 * v.times[0] + 1e-3 : 1.0,
                          v.keptRows > 1 ? 24.0 * (v.times[0] + 1.5 * v.rowInterval) : 2.0};
  for (double h : hours) {
    const int i = v.rowAt(h);
    if (i < -1 || i >= v.keptRows || (i >= 0 && (i < 1 || i > v.keptRows - 2))) std::abort();
    if (i >= 0) sum += v.lats[i] + v.lons[i];
  }
  (void)sum;
  return 0;
}
