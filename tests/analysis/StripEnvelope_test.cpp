// The envelope of a series across pixel columns: every sample belongs to a
// column, so a one-sample spike in a long record is still a column's maximum;
// fewer samples than columns spread over them; samples that are not finite
// are passed over.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StripEnvelope.h"

TEST(StripEnvelope, ASpikeInALongSeriesIsAColumnMaximum) {
  const int n = 1000003, columns = 997;
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = std::sin(i * 0.001f);  // within -1 ... 1
  v[654321] = 40.0f;
  v[123] = -30.0f;
  std::vector<float> low(columns), high(columns);
  envelopePerColumn(v.data(), n, columns, low.data(), high.data());
  const int spike = columnOfSample(654321, n, columns);
  const int dip = columnOfSample(123, n, columns);
  ASSERT_GE(spike, 0);
  EXPECT_EQ(high[spike], 40.0f);
  EXPECT_EQ(low[dip], -30.0f);
  for (int c = 0; c < columns; ++c) {
    ASSERT_TRUE(std::isfinite(low[c]) && std::isfinite(high[c])) << c;
    ASSERT_LE(low[c], high[c]);
    if (c != spike) ASSERT_LE(high[c], 1.0f) << c;
    if (c != dip) ASSERT_GE(low[c], -1.0f) << c;
  }
}

TEST(StripEnvelope, ColumnsCoverEverySampleOnce) {
  const struct {
    int n, columns;
  } cases[] = {{10, 3}, {3, 10}, {1, 5}, {7, 7}, {100000, 1280}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " samples, " << c.columns << " columns");
    std::vector<float> v(c.n);
    for (int i = 0; i < c.n; ++i) v[i] = static_cast<float>(i);
    std::vector<float> low(c.columns), high(c.columns);
    envelopePerColumn(v.data(), c.n, c.columns, low.data(), high.data());
    // Samples rise: each column runs from its first to its last sample, the
    // columns follow on without a gap, and together they hold all samples.
    EXPECT_EQ(low[0], 0.0f);
    EXPECT_EQ(high[c.columns - 1], static_cast<float>(c.n - 1));
    for (int k = 1; k < c.columns; ++k) {
      ASSERT_TRUE(high[k - 1] + 1.0f == low[k] || (low[k] == low[k - 1] && c.n < c.columns)) << k;
    }
    for (int i = 0; i < c.n; ++i) {
      const int col = columnOfSample(i, c.n, c.columns);
      ASSERT_GE(col, 0);
      ASSERT_LE(low[col], static_cast<float>(i));
      ASSERT_GE(high[col], static_cast<float>(i));
    }
    EXPECT_EQ(columnOfSample(-1, c.n, c.columns), -1);
    EXPECT_EQ(columnOfSample(c.n, c.n, c.columns), -1);
  }
}

TEST(StripEnvelope, PassesOverValuesThatAreNotNumbers) {
  const float nan = NAN;
  const float v[6] = {nan, 2.0f, nan, nan, INFINITY, -1.0f};
  float low[3], high[3];
  envelopePerColumn(v, 6, 3, low, high);
  EXPECT_EQ(low[0], 2.0f);
  EXPECT_EQ(high[0], 2.0f);
  EXPECT_TRUE(std::isnan(low[1]) && std::isnan(high[1])) << "nothing finite: no value";
  EXPECT_EQ(low[2], -1.0f);
  envelopePerColumn(nullptr, 6, 3, low, high);
  EXPECT_TRUE(std::isnan(low[2]));
}
