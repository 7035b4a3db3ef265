#include "ChartWriter.h"

#include <cstdio>
#include <vector>

#include "SafeFile.h"

namespace {
constexpr int kWidth = 2048;   // pixels west to east
constexpr int kHeight = 1024;  // pixels north to south
}  // namespace

void ChartWriter::pixel(int row, int col, unsigned char rgb[3]) {
  // Base colours of the quadrants: NW, NE, SW, SE.
  static const unsigned char base[4][3] = {
      {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};
  const int q = (row >= kHeight / 2 ? 2 : 0) + (col >= kWidth / 2 ? 1 : 0);
  rgb[0] = static_cast<unsigned char>(base[q][0] + col % 8);
  rgb[1] = static_cast<unsigned char>(base[q][1] + row % 8);
  rgb[2] = base[q][2];
}

bool ChartWriter::write(const char* path) const {
  SafeFile file(path);
  std::vector<unsigned char> row(3 * kWidth);
  long left = bytes;  // bytes still to write
  for (int r = 0; r < kHeight && left > 0; ++r) {
    for (int c = 0; c < kWidth; ++c) pixel(r, c, &row[3 * c]);
    const long n = left < static_cast<long>(row.size()) ? left : static_cast<long>(row.size());
    if (!file.write(row.data(), static_cast<size_t>(n))) break;
    left -= n;
  }
  return file.commit();
}
