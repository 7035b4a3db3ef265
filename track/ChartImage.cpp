/*
 * Loads a chart picture's raw bytes from a file into a fixed-size buffer, and works out where the
 * chart lies in metres relative to a track origin.
 */
#include "ChartImage.h"

#include <cstdio>

#include "InputFile.h"

ChartImage::~ChartImage() { delete[] pixels; }

bool ChartImage::load(const char* fileName, const char** reason) {
  // Frees any earlier image first, so after a failed open pixels is null and bytesRead is 0.
  delete[] pixels;
  pixels = nullptr;
  bytesRead = 0;
  FILE* f = openInput(fileName, "rb", reason);
  if (f == nullptr) return false;
  pixels = new unsigned char[kBytes]();  // zero: black where a short file ends
  bytesRead = static_cast<long>(std::fread(pixels, 1, kBytes, f));
  std::fclose(f);
  return true;
}

void ChartImage::place(double originNorth, double originEast, float& top, float& left,
                       float& bottom, float& right) {
  // Each edge is the chart's fixed north-west corner less the origin. For example, a corner 500 m
  // north of the origin gives top 500 and bottom 500 - kHeightMetres.
  const double t = kNorthWestNorthing - originNorth;
  const double l = kNorthWestEasting - originEast;
  top = static_cast<float>(t);
  left = static_cast<float>(l);
  bottom = static_cast<float>(t - kHeightMetres);
  right = static_cast<float>(l + kWidthMetres);
}
