// Shared run of the raw-layout fuzz targets. The targets work in a private
// folder (the loaders read and write fixed names there) and split the input
// into the files one layout needs (trackFuzzSupport.h).
#pragma once

#include "GUIstruct.h"
#include "Track.h"
#include "trackFuzzSupport.h"

#include <cstring>

namespace rawfuzz {

// Runs the whole raw load of one layout with decimation factor k (1 ... 8).
inline void loadLayout(const char* name, int fileNumber, int layout, int k) {
  GUIstruct gui;
  gui.rawSmooth = k;
  gui.rawSampleRate = 10.0f;
  Track* t = new Track(&gui, 0);
  int count = 0;
  t->loadRawTagData(name, fileNumber, count, layout);
  // Touch every sample the load claims to hold.
  volatile float sink = 0.0f;
  for (int i = 0; i < count; ++i) sink = sink + t->z[i] + t->dynAccel[i] + t->eastRef[i][0] + t->northRef[i][2];
  (void)sink;
  releaseTrack(t);
}

}  // namespace rawfuzz
