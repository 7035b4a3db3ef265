// Fuzz target: the frame-track (.vec) reader, the angles, rates and ribbon
// derived from what it read, and the writer on the result.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "SessionSettings.h"
#include "Track.h"
#include "TrackFiles.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = writeFuzzInput("vec", data, size);
  SessionSettings gui;
  Track* track = new Track(&gui.record, &gui.track, 0);
  const int count = loadFrameTrack(*track, name);
  if (count > 0) {
    // What Session::loadFrameData derives from a loaded file.
    track->EulerFromFrame(count);
    track->makeTrackAngles(count);
    track->makeTrackBox(0, count);
    track->setMaxDepth(count - 10);
    const std::string out = std::string(name) + ".out";
    saveFrameTrack(*track, count, out.c_str());
    std::remove(out.c_str());
  }
  delete track;
  return 0;
}
