// Shared set-up of the raw-layout fuzz targets: a private working folder
// (the loaders read and write fixed names there) and the input split into the
// files one layout needs.
#pragma once

#include "GUIstruct.h"
#include "Track.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// A Track and its arrays are never freed by design (they live until the
// process ends), so leak reports would only repeat that.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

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

// Runs the whole raw load of one layout with decimation factor k (1 ... 8).
inline void loadLayout(const char* name, int fileNumber, int layout, int k) {
  static GUIstruct gui;
  gui.rawSmooth = k;
  gui.rawSampleRate = 10.0f;
  Track* t = new Track(&gui, 0);
  int count = 0;
  t->loadRawTagData(name, fileNumber, count, layout);
  // Touch every sample the load claims to hold.
  volatile float sink = 0.0f;
  for (int i = 0; i < count; ++i) sink = sink + t->z[i] + t->dynAccel[i] + t->eastRef[i][0] + t->northRef[i][2];
  (void)sink;
}

}  // namespace rawfuzz
