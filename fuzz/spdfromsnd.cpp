// Fuzz target: the speed-from-sound reader. The first input byte sets the
// number of track samples, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "SessionSettings.h"
#include "Track.h"
#include "TrackFiles.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int samples = data[0];
  const char* name = writeFuzzInput("spd", data + 1, size - 1);
  SessionSettings gui;
  Track* track = new Track(&gui.record, &gui.track, 0);
  track->allocTrackMem(samples);
  loadSoundSpeeds(*track, name);
  delete track;
  return 0;
}
