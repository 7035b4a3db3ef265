// Fuzzes the three-file ASCII reader (_acc, _mag, _pres).
// Input: byte 0 picks the decimation factor (rawfuzz::decimationFactor); the rest is split at the
// first two '|' bytes into the accelerometer, magnetometer and pressure files.
#include "RawFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScratchDir scratch("");
  if (size < 1) return 0;
  const int k = rawfuzz::decimationFactor(data[0]);
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  const char* names[3] = {"f_acc.txt", "f_mag.txt", "f_pres.txt"};
  for (int file = 0; file < 3; ++file) {
    const uint8_t* stop = end;
    if (file < 2) {
      const void* bar = std::memchr(p, '|', static_cast<size_t>(end - p));
      if (bar) stop = static_cast<const uint8_t*>(bar);
    }
    writeFuzzFile(names[file], p, static_cast<size_t>(stop - p));
    p = stop < end ? stop + 1 : end;
  }
  rawfuzz::loadLayout("f", 0, RAW_ASCII_3FILES, k);
  return 0;
}
