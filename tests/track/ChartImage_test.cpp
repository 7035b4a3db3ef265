// The chart image reader: pixel order of a full chart, files that are short,
// long or missing, and where the chart lies for a fix origin.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ChartImage.h"
#include "ChartWriter.h"
#include "TempDirTest.h"

namespace {

class ChartImageTest : public TempDirTest {
 protected:
  // True when the loaded pixel at (row, col) is the writer's pattern.
  bool patternAt(int row, int col) const {
    unsigned char want[3];
    ChartWriter::pixel(row, col, want);
    const unsigned char* p = chart.pixels + 3L * (static_cast<long>(row) * ChartImage::kWidth + col);
    return p[0] == want[0] && p[1] == want[1] && p[2] == want[2];
  }
  ChartImage chart;
};

TEST_F(ChartImageTest, ReadsRowsNorthToSouthAndBoundsTheSize) {
  struct Case {
    const char* what;
    long bytes;      // file size
    long wantRead;   // bytes taken
  };
  const Case cases[] = {{"full chart", ChartImage::kBytes, ChartImage::kBytes},
                        {"short: first row and a half", 3L * 2048 + 3L * 1024, 3L * 3072},
                        {"empty", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartWriter w;
    w.bytes = c.bytes;
    ASSERT_TRUE(w.write("chart_utm2048x1024.raw"));
    ASSERT_TRUE(chart.load("chart_utm2048x1024.raw"));
    EXPECT_EQ(chart.bytesRead, c.wantRead);
    ASSERT_NE(chart.pixels, nullptr);
    // Corners, the middle and a pixel inside each quadrant: the pattern where
    // the file had bytes, black past its end.
    const int probes[][2] = {{0, 0},       {0, 2047},   {1023, 0},   {1023, 2047},
                             {1, 1023},    {1, 1024},   {517, 1301}, {0, 1500},
                             {800, 300}};
    for (const auto& rc : probes) {
      const long at = 3L * (rc[0] * 2048L + rc[1]);
      if (at + 3 <= c.wantRead) {
        EXPECT_TRUE(patternAt(rc[0], rc[1])) << rc[0] << "," << rc[1];
      } else {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(chart.pixels[at + k], 0) << rc[0] << "," << rc[1];
      }
    }
  }

  // Bytes past the image are not read.
  ChartWriter w;
  ASSERT_TRUE(w.write("chart_utm2048x1024.raw"));
  FILE* f = std::fopen("chart_utm2048x1024.raw", "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("trailing bytes", f);
  std::fclose(f);
  ASSERT_TRUE(chart.load("chart_utm2048x1024.raw"));
  EXPECT_EQ(chart.bytesRead, ChartImage::kBytes);
  EXPECT_TRUE(patternAt(1023, 2047));
}

TEST_F(ChartImageTest, MissingFile) {
  EXPECT_FALSE(chart.load("chart_utm2048x1024.raw"));
  EXPECT_EQ(chart.pixels, nullptr);
  EXPECT_EQ(chart.bytesRead, 0);
}

TEST_F(ChartImageTest, EdgesFromTheFixOrigin) {
  struct Case {
    double north, east;                // fix origin, m
    float top, left, bottom, right;    // m
  };
  const Case cases[] = {
      {2847960.31, 453466.63, 0.0f, 0.0f, -51200.0f, 102400.0f},
      {2840000.0, 460000.0, 7960.31f, -6533.37f, -43239.69f, 95866.63f},
      {0.0, 0.0, 2847960.31f, 453466.63f, 2796760.31f, 555866.63f},
  };
  for (const Case& c : cases) {
    float top = 1, left = 1, bottom = 1, right = 1;
    ChartImage::place(c.north, c.east, top, left, bottom, right);
    EXPECT_FLOAT_EQ(top, c.top);
    EXPECT_FLOAT_EQ(left, c.left);
    EXPECT_FLOAT_EQ(bottom, c.bottom);
    EXPECT_FLOAT_EQ(right, c.right);
  }
}

}  // namespace
