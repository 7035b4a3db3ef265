// Fuzz target: the wtk track scene reader with its decimation, then the body
// axes, rates and ribbon the start-up derives from the angles. The first
// input byte sets the smooth factor (1 ... 8), the rest is the file.
#include <cstddef>
#include <cstdint>

#include "SessionSettings.h"
#include "Track.h"
#include "trackFuzzSupport.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static SessionSettings* gui = new SessionSettings();
  static Session* wp = new Session(gui);
  const char* name = writeFuzzInput("wtk", data + 1, size - 1);
  wp->data.smoothFactor = 1 + data[0] % 8;
  gui->record.sampleRate = 5.0f / wp->data.smoothFactor;
  wp->loadWtkData(name);
  if (wp->data.nSamples > 0) wp->WFrameFromEuler();
  delete wp->data.track;
  wp->data.track = nullptr;
  wp->allocTrackMem(0);  // releases the undo buffers
  return 0;
}
