// Fuzz target: the fix-file reader.
#include <cstddef>
#include <cstdint>

#include "Fixes.h"
#include "SessionSettings.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = writeFuzzInput("fixes", data, size);
  SessionSettings gui;
  gui.record.tagOnSec = 36000.0f;
  gui.record.sampleRate = 2.0f;
  Fixes fixes(&gui.record);
  fixes.Load(name);
  // Every entry the loader reports must be readable.
  double sum = 0.0;
  for (int i = 0; i < fixes.fixCount; ++i) {
    sum += fixes.fixEast[i] + fixes.fixNorth[i] + fixes.fixSample[i];
  }
  (void)sum;
  return 0;
}
