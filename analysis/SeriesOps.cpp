/*
 * Derives per-sample series from raw float records and converts longitude and latitude into planar
 * metres. smoothGroups and differentiateSeries each make one pass over caller arrays. Only
 * differentiateSeries allocates, and the caller owns its array. The two coordinate helpers share
 * no state; they differ in origin, axis order and scale.
 */
#include "SeriesOps.h"

#include <algorithm>
#include <cmath>

void smoothGroups(int k, const float* source, float* destination, int recordCount) {
  if (k <= 0 || source == nullptr || destination == nullptr) return;
  const int count = recordCount / k;
  for (int i = 0; i < count; ++i) {
    float sum = 0.0f;  // single precision, as the records are
    for (int j = 0; j < k; ++j) sum += source[k * i + j];
    const float mean = sum / static_cast<float>(k);
    destination[i] = mean;
    // A record far from the group mean (a wrap of an angle) is taken as is.
    const int probe = k * i + 1;
    if (probe < recordCount && std::fabs(source[probe] - mean) > 20.0f) {
      destination[i] = source[probe];
    }
  }
}

float* differentiateSeries(const float* series, int count, float rate) {
  const int n = std::max(0, count);
  float* result = new float[n]();  // ends stay 0
  if (series == nullptr) return result;
  for (int i = 1; i < n - 1; ++i) {
    // Example: neighbours 10 and 12 at rate 5 give (12 - 10) * 5 / 2 = 5. A jump of more than 20,
    // such as a heading wrap, is written as 0.
    const float d = (series[i + 1] - series[i - 1]) * rate / 2.0f;
    result[i] = std::fabs(d) > 20.0f ? 0.0f : d;
  }
  return result;
}

void projectionSphere(double a, double b, double& first, double& second) {
  const double pi = 3.141592653589793;
  first = b * pi / 180.0 * 6378.0 * 1000.0;
  second = std::cos(b * pi / 180.0) * a * pi / 180.0 * 6378.0 * 1000.0;
}

void lonLatToLocal(double a, double b, double& first, double& second) {
  const double c = std::cos(b * 3.14159 / 180.0);
  first = (a + 71.0) * c * 60000.0;
  second = (b - 42.0) * 60000.0;
}
