// Reads the TIFF files the program writes (uncompressed, 8-bit samples) back
// for checks: the layout tags and the pixels in file order (scanline 0 first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TiffPicture {
  bool ok = false;
  uint32_t width = 0, height = 0;
  uint16_t samplesPerPixel = 0, photometric = 0, compression = 0, planar = 0;
  uint16_t bitsPerSample = 0, sampleFormat = 0;
  bool hasExtraSamples = false;
  std::vector<uint8_t> pixels;  // height scanlines of width * samplesPerPixel bytes

  // Sample c (0 red ... 3 alpha) of the pixel in column x of scanline r.
  uint8_t at(uint32_t r, uint32_t x, int c) const {
    return pixels[(static_cast<size_t>(r) * width + x) * samplesPerPixel + c];
  }
};

// Decodes name; ok is false when it cannot be read. libtiff's warnings (a
// fourth sample without ExtraSamples) are silenced.
TiffPicture readTiff(const std::string& name);
