// Fuzzes the ASCII DMA reader (word, count, seven column names, rows).
// Input: byte 0 picks the decimation factor (rawfuzz::decimationFactor); the rest is the file.
#include "RawFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScratchDir scratch("");
  if (size < 1) return 0;
  writeFuzzFile("f.dma", data + 1, size - 1);
  rawfuzz::loadLayout("f.dma", 0, RAW_ASCII_DMA, rawfuzz::decimationFactor(data[0]));
  return 0;
}
