// Helpers shared by the fuzz targets.
//
// The readers take a file name, so each input is written to a scratch file of
// this process first; targets whose readers use fixed names work in a private
// folder instead. The program never frees a loaded Track (it lives until the
// process ends); a fuzz run loads thousands, so the targets release them here
// to keep the leak check meaningful.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "Track.h"
#include "acouSpeed.h"

// Sends the program's own progress lines (standard error and std::cerr) to
// /dev/null for the rest of the run: the loaders print many lines per input.
// libFuzzer keeps the standard error it took at start-up for its own lines,
// and the sanitizers write their reports to the file descriptor, so both
// still show. Called on the first input (after libFuzzer's start-up).
inline void quietFuzzLogs() {
  static bool quiet = false;
  if (quiet) return;
  quiet = true;
  FILE* null = std::fopen("/dev/null", "w");
  if (null == nullptr) std::abort();
  std::fflush(stderr);
  stderr = null;
  std::cerr.setstate(std::ios::badbit);
}

// Enters a private temporary folder "/tmp/tavrix-fuzz-<tag>XXXXXX" (made once
// per process, removed with everything in it when the process ends) for the
// length of one input, and returns to the starting folder afterwards, because
// libFuzzer reads its corpus by relative names.
class FuzzScratchDir {
 public:
  explicit FuzzScratchDir(const char* tag) {
    quietFuzzLogs();
    if (path()[0] == '\0') {
      const int n = std::snprintf(path(), kPathSize, "/tmp/tavrix-fuzz-%sXXXXXX", tag);
      if (n < 0 || n >= kPathSize || mkdtemp(path()) == nullptr) std::abort();
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(path(), ignored);
      });
    }
    if (getcwd(home_, sizeof home_) == nullptr || chdir(path()) != 0) std::abort();
  }
  ~FuzzScratchDir() {
    if (chdir(home_) != 0) std::abort();
  }
  FuzzScratchDir(const FuzzScratchDir&) = delete;
  FuzzScratchDir& operator=(const FuzzScratchDir&) = delete;

  // The folder of this process.
  static char* path() {
    static char dir[kPathSize] = {};
    return dir;
  }

 private:
  static constexpr int kPathSize = 96;
  char home_[4096] = {};
};

// Writes size bytes of data to the file name; a failure ends the run.
inline void writeFuzzFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Writes the input to this process's scratch file (removed when the process
// ends) and returns its name.
inline const char* writeFuzzInput(const char* tag, const uint8_t* data, size_t size) {
  static std::string path;
  quietFuzzLogs();
  if (path.empty()) {
    // Memory-backed scratch space when there is one: thousands of small files a second.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/tavrix-fuzz-" + tag + "-" + std::to_string(getpid());
    std::atexit([] {
      std::remove(path.c_str());
      std::remove((path + ".out").c_str());
    });
  }
  writeFuzzFile(path.c_str(), data, size);
  return path.c_str();
}

// Releases every array of a track, its flow-noise record and the track.
inline void releaseTrack(Track* t) {
  if (t == nullptr) return;
  float** floats[] = {&t->x,          &t->y,          &t->z,         &t->heading,
                      &t->pitch,      &t->roll,       &t->headingRate, &t->pitchRate,
                      &t->yawRate,    &t->dynAccel,   &t->northAccel, &t->vertSpeed,
                      &t->flukeSignal, &t->modelSpeed, &t->soundSpeed, &t->rawAccX,
                      &t->rawAccY,    &t->rawAccZ,    &t->rawMagX,    &t->rawMagY,
                      &t->rawMagZ,    &t->rawDepth,   &t->rawTemp};
  for (float** s : floats) {
    delete[] *s;
    *s = nullptr;
  }
  float(**vectors[])[3] = {&t->ribbonTop1, &t->ribbonTop2, &t->ribbonBottom1, &t->ribbonBottom2,
                           &t->sampleColour, &t->dorsal,   &t->ventral,       &t->lateral,
                           &t->forward,    &t->flukePoint, &t->flukeColour,   &t->accelUnit,
                           &t->magUnit,    &t->eastRef,    &t->northRef};
  for (auto v : vectors) {
    delete[] *v;
    *v = nullptr;
  }
  delete t->acou;
  t->acou = nullptr;
  delete t;
}
