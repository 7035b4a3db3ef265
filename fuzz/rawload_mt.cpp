// Fuzzes the Acousonde reader: the seven .MT channel files of one number.
// Input: byte 0 picks the decimation factor (rawfuzz::decimationFactor), byte 1 shortens channels
// (bit c drops 64 samples from channel c); the rest is written as every channel file.
#include "RawFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScratchDir scratch("");
  if (size < 2) return 0;
  const int k = rawfuzz::decimationFactor(data[0]);
  const int shorten = data[1];
  data += 2;
  size -= 2;
  const char letters[] = "IJKXYZP";
  for (int c = 0; c < 7; ++c) {
    size_t len = size;
    if ((shorten >> c) & 1) len = len > 128 ? len - 128 : 0;
    char name[32];
    std::snprintf(name, sizeof name, "m%c00001.MT", letters[c]);
    writeFuzzFile(name, data, len);
  }
  rawfuzz::loadLayout("m", 1, RAW_ACOUSONDE, k);
  return 0;
}
