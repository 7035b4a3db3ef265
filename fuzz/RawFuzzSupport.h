// Shared set-up of the raw-layout fuzz targets: a private working folder
// (the loaders read and write fixed names there) and the input split into the
// files one layout needs.
#pragma once

#include "GUIstruct.h"
#include "Track.h"
#include "acouSpeed.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rawfuzz {

// Enters a private temporary folder (made once per process) for the length of
// one input, and returns to the starting folder afterwards, because libFuzzer
// reads its corpus by relative names.
class ScratchDir {
 public:
  ScratchDir() {
    static char dir[] = "/tmp/tavrix-fuzz-XXXXXX";
    static bool made = false;
    if (!made) {
      if (mkdtemp(dir) == nullptr) std::abort();
      made = true;
    }
    if (getcwd(home_, sizeof home_) == nullptr || chdir(dir) != 0) std::abort();
  }
  ~ScratchDir() {
    if (chdir(home_) != 0) std::abort();
  }

 private:
  char home_[4096] = {};
};

inline void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Frees everything a raw load allocates on a track (the program itself never
// frees a Track; a fuzzer must, or its memory grows with every input).
inline void releaseTrack(Track* t) {
  float** series[] = {&t->x, &t->y, &t->z, &t->vertSpeed, &t->heading, &t->pitch, &t->roll,
                      &t->headingRate, &t->pitchRate, &t->yawRate, &t->dynAccel, &t->northAccel,
                      &t->modelSpeed, &t->soundSpeed, &t->flukeSignal, &t->rawAccX, &t->rawAccY,
                      &t->rawAccZ, &t->rawMagX, &t->rawMagY, &t->rawMagZ, &t->rawDepth, &t->rawTemp};
  for (float** s : series) delete[] *s;
  float(**vectors[])[3] = {&t->ribbonTop1, &t->ribbonTop2, &t->ribbonBottom1, &t->ribbonBottom2,
                           &t->sampleColour, &t->forward, &t->dorsal, &t->lateral, &t->ventral,
                           &t->flukePoint, &t->flukeColour, &t->accelUnit, &t->magUnit,
                           &t->eastRef, &t->northRef};
  for (auto v : vectors) delete[] *v;
  delete t->acou;
  delete t;
}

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
