// Writes a chart image file in the chart's raw layout (ChartImage): 2048 x
// 1024 RGB pixels, rows from north to south, each row west to east, no header.
//
// Pattern: each quadrant has its own colour (north-west red, north-east green,
// south-west blue, south-east yellow), with the column (mod 8) added to red
// and the row (mod 8) added to green, so every byte's place can be checked.
#pragma once

class ChartWriter {
 public:
  long bytes = 3L * 2048 * 1024;  // bytes written: fewer cuts the file short

  // Writes the image; false when the file cannot be written.
  bool write(const char* path) const;

  // The pattern's colour of the pixel at row (0 = northern edge) and column
  // (0 = western edge).
  static void pixel(int row, int col, unsigned char rgb[3]);
};
