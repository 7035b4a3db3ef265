/*
 * Opens a TIFF with libtiff, copies its layout tags into a TiffPicture and reads every scanline
 * into one buffer; each failure path closes the file and returns with ok still false.
 */
#include "TiffRead.h"

#include <tiffio.h>

TiffPicture readTiff(const std::string& name) {
  TiffPicture p;
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(name.c_str(), "r");
  if (tif == nullptr) return p;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samplesPerPixel);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &p.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &p.sampleFormat);
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  p.hasExtraSamples = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0;
  const tmsize_t line = TIFFScanlineSize(tif);
  // Only one byte per sample is accepted: 720 pixels of 3 samples need a 2160-byte scanline, while
  // 16-bit samples give 4320 and are rejected.
  if (p.samplesPerPixel == 0 || line != static_cast<tmsize_t>(p.width) * p.samplesPerPixel) {
    TIFFClose(tif);
    return p;
  }
  p.pixels.resize(static_cast<size_t>(line) * p.height);
  for (uint32_t r = 0; r < p.height; ++r) {
    // Row r starts at r * line, the offset at() computes.
    if (TIFFReadScanline(tif, &p.pixels[static_cast<size_t>(r) * line], r, 0) < 0) {
      TIFFClose(tif);
      return p;
    }
  }
  TIFFClose(tif);
  p.ok = true;
  return p;
}
