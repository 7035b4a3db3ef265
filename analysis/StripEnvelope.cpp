/*
 * Reduces a series of any length to a per-column minimum and maximum for drawing, and maps a
 * sample back to its column. Both functions split the samples at floor(c n / columns) in 64-bit
 * arithmetic, so they agree on every boundary.
 */
#include "StripEnvelope.h"

#include <cmath>
#include <limits>

void envelopePerColumn(const float* series, int n, int columns, float* low, float* high) {
  if (columns <= 0 || low == nullptr || high == nullptr) return;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int c = 0; c < columns; ++c) {
    low[c] = nan;
    high[c] = nan;
    if (series == nullptr || n <= 0) continue;
    const long long from = static_cast<long long>(c) * n / columns;
    long long to = static_cast<long long>(c + 1) * n / columns;  // one past the last
    if (to <= from) to = from + 1;
    for (long long i = from; i < to && i < n; ++i) {
      const float v = series[i];
      if (!std::isfinite(v)) continue;
      if (!(low[c] <= v)) low[c] = v;  // also the first finite value (low is NaN)
      if (!(high[c] >= v)) high[c] = v;
    }
  }
}

int columnOfSample(int sample, int n, int columns) {
  if (sample < 0 || sample >= n || columns <= 0) return -1;
  // The last column c with floor(c n / columns) <= sample.
  long long c = (static_cast<long long>(sample) * columns + columns - 1) / n;
  while (c > 0 && c * n / columns > sample) --c;
  while (c + 1 < columns && (c + 1) * n / columns <= sample) ++c;
  // Example: n = 10 and columns = 4 split at samples 0, 2, 5 and 7. Sample 6 starts at (24 + 3) /
  // 10 = 2, and neither loop moves it, since 2 * 10 / 4 = 5 <= 6 and 3 * 10 / 4 = 7 > 6.
  return static_cast<int>(c);
}
