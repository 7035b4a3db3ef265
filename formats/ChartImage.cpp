#include "ChartImage.h"

#include <cstdio>
#include <cstring>

#include "InputFile.h"

ChartImage::~ChartImage() { delete[] pixels; }

bool ChartImage::load(const char* fileName, const char** reason) {
  bytesRead = 0;
  FILE* f = openInput(fileName, "rb", reason);
  if (f == nullptr) {
    delete[] pixels;
    pixels = nullptr;
    return false;
  }
  // A second load reuses the image of the first: 6 MB allocated and filled
  // anew each time cost more than the read itself.
  if (pixels == nullptr) pixels = new unsigned char[kBytes];
  bytesRead = static_cast<long>(std::fread(pixels, 1, kBytes, f));
  std::fclose(f);
  // Black where a short file ends.
  std::memset(pixels + bytesRead, 0, static_cast<size_t>(kBytes - bytesRead));
  return true;
}

void ChartImage::place(double originNorth, double originEast, float& top, float& left,
                       float& bottom, float& right) {
  const double t = kNorthWestNorthing - originNorth;
  const double l = kNorthWestEasting - originEast;
  top = static_cast<float>(t);
  left = static_cast<float>(l);
  bottom = static_cast<float>(t - kHeightMetres);
  right = static_cast<float>(l + kWidthMetres);
}
