// The chart image file ("chart_utm2048x1024.raw") and where it lies in the
// scene. No OpenGL here: the scene's Map (display library) uploads and draws
// what this reads.
//
// File: no header; 2048 x 1024 pixels of 3 bytes (red, green, blue, 8 bits
// each), rows from the northern edge to the southern edge, each row from west
// to east: 6291456 bytes. The north-west corner lies at northing 2847960.31 m,
// easting 453466.63 m of the metric grid of the fix origin; a pixel covers
// 50 m x 50 m, so the chart spans 102400 m east-west and 51200 m north-south.
#pragma once

class ChartImage {
 public:
  static constexpr int kWidth = 2048;                   // pixels west to east
  static constexpr int kHeight = 1024;                  // pixels north to south
  static constexpr long kBytes = 3L * kWidth * kHeight; // 6291456
  static constexpr double kNorthWestNorthing = 2847960.31;  // m
  static constexpr double kNorthWestEasting = 453466.63;    // m
  static constexpr double kPixelSize = 50.0;                // m per pixel, both ways
  static constexpr double kWidthMetres = kWidth * kPixelSize;    // 102400 m
  static constexpr double kHeightMetres = kHeight * kPixelSize;  // 51200 m

  unsigned char* pixels = nullptr;  // kBytes after a successful load
  long bytesRead = 0;               // bytes the file gave (at most kBytes)

  ChartImage() = default;
  ~ChartImage();
  ChartImage(const ChartImage&) = delete;
  ChartImage& operator=(const ChartImage&) = delete;

  // Reads the first kBytes of the file. A shorter file leaves the rest of the
  // image black (zero bytes); bytes past kBytes are not read. A later load
  // reuses the image buffer. False, with no pixels, when the file cannot be
  // opened or is a folder (*reason, when given, then says why).
  bool load(const char* fileName, const char** reason = nullptr);

  // Edges of the chart in the scene's local metres (x east, y north) for the
  // fix origin (originNorth, originEast), m: each computed in double and
  // stored as float.
  static void place(double originNorth, double originEast, float& top, float& left,
                    float& bottom, float& right);
};
