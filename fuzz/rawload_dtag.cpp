// Fuzzes the binary DTAG reader with its calibration file.
// Input: byte 0 picks the decimation factor (rawfuzz::decimationFactor), bytes 1-2 the length L of
// the calibration text "DTAG<n>.txt" that follows; the rest is the record file. The calibration
// text is written for tag numbers 0 ... 9.
#include "RawFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScratchDir scratch("");
  if (size < 3) return 0;
  const int k = rawfuzz::decimationFactor(data[0]);
  size_t calLen = static_cast<size_t>(data[1] | (data[2] << 8));
  data += 3;
  size -= 3;
  if (calLen > size) calLen = size;
  for (int tag = 0; tag < 10; ++tag) {
    char name[32];
    std::snprintf(name, sizeof name, "DTAG%d.txt", tag);
    writeFuzzFile(name, data, calLen);
  }
  writeFuzzFile("f.bin", data + calLen, size - calLen);
  rawfuzz::loadLayout("f.bin", 0, RAW_BINARY_DTAG, k);
  return 0;
}
