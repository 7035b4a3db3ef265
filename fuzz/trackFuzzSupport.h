// Helpers shared by the fuzz targets.
//
// The readers take a file name, so each input is written to a scratch file of
// this process first; targets whose readers use fixed names work in a private
// folder instead.
//
// One run feeds a target millions of inputs under the leak check, so an input
// leaves nothing behind: what a target makes for one input it deletes when the
// input is done (the destructors of Track, whalePath, Spectrogram, DXF and the
// other model classes free all they own, though the program itself never
// destroys them), or it reuses one object for the whole run (centralObject.h)
// whose readers replace and free what the previous input left.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Track.h"

// Enters a private temporary folder "/tmp/tavrix-fuzz-<tag>XXXXXX" (made once
// per process) for the length of one input, and returns to the starting folder
// afterwards, because libFuzzer reads its corpus by relative names.
class FuzzScratchDir {
 public:
  explicit FuzzScratchDir(const char* tag) {
    static char dir[96] = {};
    if (dir[0] == '\0') {
      const int n = std::snprintf(dir, sizeof dir, "/tmp/tavrix-fuzz-%sXXXXXX", tag);
      if (n < 0 || n >= static_cast<int>(sizeof dir) || mkdtemp(dir) == nullptr) std::abort();
    }
    if (getcwd(home_, sizeof home_) == nullptr || chdir(dir) != 0) std::abort();
  }
  ~FuzzScratchDir() {
    if (chdir(home_) != 0) std::abort();
  }
  FuzzScratchDir(const FuzzScratchDir&) = delete;
  FuzzScratchDir& operator=(const FuzzScratchDir&) = delete;

 private:
  char home_[4096] = {};
};

// Writes size bytes of data to the file name; a failure ends the run.
inline void writeFuzzFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Writes the input to this process's scratch file and returns its name.
inline const char* writeFuzzInput(const char* tag, const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    // Memory-backed scratch space when there is one: thousands of small files a second.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/tavrix-fuzz-" + tag + "-" + std::to_string(getpid());
  }
  writeFuzzFile(path.c_str(), data, size);
  return path.c_str();
}

// Frees a track with every array and its flow-noise record (the same as
// delete: Track's destructor frees all it owns).
inline void releaseTrack(Track* t) {
  delete t;
}
