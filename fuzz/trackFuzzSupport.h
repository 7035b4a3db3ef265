// Helpers shared by the fuzz targets of the track-file readers.
//
// The readers take a file name, so each input is written to a scratch file of
// this process first. The program never frees a loaded Track (it lives until
// the process ends); a fuzz run loads thousands, so the targets release them
// here to keep the leak check meaningful.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Track.h"
#include "acouSpeed.h"

// Writes the input to this process's scratch file and returns its name.
inline const char* writeFuzzInput(const char* tag, const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    // Memory-backed scratch space when there is one: thousands of small files a second.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/tavrix-fuzz-" + tag + "-" + std::to_string(getpid());
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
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
