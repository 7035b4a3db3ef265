#include "median.h"

#include <gtest/gtest.h>

#include <string>

#include "TempDirTest.h"

namespace {

// Runs getMedian and returns what it wrote to standard error.
std::string medianLine(float* values, int count, bool printLower, float& result) {
  StreamCapture err(2);
  result = Median::getMedian(values, count, printLower);
  return err.finish();
}

}  // namespace

TEST(MedianTest, UpperMedianAndItsLine) {
  float v[4] = {4, 1, 3, 2};
  float m = 0;
  EXPECT_EQ(medianLine(v, 4, false, m), "med 3 \n");
  EXPECT_EQ(m, 3.0f);  // position 2 of 1, 2, 3, 4
  const float sorted[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; i++) EXPECT_EQ(v[i], sorted[i]);

  float w[5] = {5.5f, -1, 4, 2, 3};
  EXPECT_EQ(medianLine(w, 5, true, m), "med 3 -1 2 \n");  // with the lower half
  EXPECT_EQ(m, 3.0f);

  float one[1] = {7};
  EXPECT_EQ(medianLine(one, 1, false, m), "med 7 \n");
  EXPECT_EQ(m, 7.0f);
}

// Values of 99999 or more are never picked: they gather at the tail in the
// order the swaps leave them.
TEST(MedianTest, ValuesAtTheBoundStayUnsorted) {
  float v[5] = {5, 200000, 99999, 1, 100000};
  float m = 0;
  medianLine(v, 5, false, m);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 5.0f);
  // Pass 0 swaps 5 and 1; pass 1 swaps 200000 and 5; nothing below the
  // bound is left after that.
  EXPECT_EQ(v[2], 99999.0f);
  EXPECT_EQ(v[3], 200000.0f);
  EXPECT_EQ(v[4], 100000.0f);
  EXPECT_EQ(m, 99999.0f);
}
