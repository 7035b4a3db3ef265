// Fuzzes the ASCII AMD reader (count, accelerometer, magnetometer, depth blocks).
// Input: byte 0 picks the decimation factor (rawfuzz::decimationFactor); the rest is the file.
#include "RawFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScratchDir scratch("");
  if (size < 1) return 0;
  writeFuzzFile("f.amd", data + 1, size - 1);
  rawfuzz::loadLayout("f.amd", 0, RAW_ASCII_AMD, rawfuzz::decimationFactor(data[0]));
  return 0;
}
