#include "combineSamples.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "AnnotationInput.h"
#include "SafeFile.h"

namespace {

// Hz, the base rate of track samples before the configuration's smoothing.
constexpr float kBaseRate = 5.0f;
// Width (samples) of the running mean applied before averaging.
constexpr int kSmoothWidth = 8;
// Steps written before an interval's start and after its stretched end.
constexpr int kLeadSteps = 5;
constexpr int kTailSteps = 10;

// Truncates toward zero into an int, holding values beyond the int range (and
// NaN) at its lower end so they fall outside every series.
int truncToIndex(double v) {
  if (std::isnan(v) || v <= -2147483647.0) return -2147483647;
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<int>(v);
}

}  // namespace

combineSamples::combineSamples(const char* fileName, float f) : factor(f) {
  const std::optional<std::vector<TimePair>> pairs =
      readTimePairFile(fileName, "INTERVAL FILE", "intervals", false);
  if (!pairs) return;  // not opened or refused: no intervals
  const size_t kept = pairs->size();
  intervalStart = new float[kept > 0 ? kept : 1]();
  intervalEnd = new float[kept > 0 ? kept : 1]();

  double sum = 0.0;  // samples, summed interval lengths
  for (const TimePair& p : *pairs) {
    intervalStart[intervalCount] = p.start * kBaseRate / factor;
    intervalEnd[intervalCount] = p.end * kBaseRate / factor;
    sum += static_cast<double>((p.end - p.start) * kBaseRate / factor);
    ++intervalCount;
  }
  // An empty list has no mean (0 is kept) and none is reported.
  if (intervalCount == 0) return;
  meanLength = static_cast<float>(sum / intervalCount);
  std::fprintf(stderr, "MEAN SAMPLE DURATION %g\n",
               static_cast<double>(meanLength * factor / kBaseRate));
}

combineSamples::~combineSamples() {
  delete[] intervalStart;
  delete[] intervalEnd;
  delete[] data;
}

void combineSamples::boxFilter(int width) {
  if (width <= 0 || data == nullptr) return;
  const int half = width / 2;
  const int first = half;                   // first sample with a whole window
  const int last = dataCount - half - 1;    // last one
  if (first > last) return;
  // The window of every sample is taken from the values before filtering.
  float* original = new float[dataCount];
  std::memcpy(original, data, sizeof(float) * static_cast<size_t>(dataCount));
  double sum = 0.0;
  for (int i = first - half; i < first - half + width; ++i) sum += original[i];
  for (int k = first; k <= last; ++k) {
    if (k > first) {
      sum += original[k - half + width - 1];  // entering
      sum -= original[k - half - 1];          // leaving
    }
    data[k] = static_cast<float>(sum / width);
  }
  delete[] original;
}

void combineSamples::normalize(int n, const float* series) {
  if (n < 0 || (n > 0 && series == nullptr)) n = 0;
  dataCount = n;
  delete[] data;
  data = new float[n > 0 ? n : 1]();
  if (n > 0) std::memcpy(data, series, sizeof(float) * static_cast<size_t>(n));
  boxFilter(kSmoothWidth);
  std::fprintf(stderr, "Normalize \n");
  if (intervalCount <= 0) {
    std::fprintf(stderr, "NO INTERVALS TO AVERAGE\n");
    return;
  }

  // Steps of the stretched interval: its mean length, at least one sample.
  int length = truncToIndex(static_cast<double>(meanLength) + 0.5);
  if (length < 1) length = 1;
  // A mean interval longer than the whole series cannot be averaged over it;
  // this also bounds the table by the series the caller holds.
  if (length > dataCount) {
    std::fprintf(stderr,
                 "spirals.txt not written: mean interval of %d samples is longer than the "
                 "series of %d\n",
                 length, dataCount);
    return;
  }
  const int steps = length + kLeadSteps + kTailSteps;
  double* sum = new double[steps]();
  double* sumSq = new double[steps]();
  for (int b = 0; b < intervalCount; ++b) {
    const float scale = (intervalEnd[b] - intervalStart[b]) / static_cast<float>(length);
    std::fprintf(stderr, "SCALE %g\n", static_cast<double>(scale));
    bool outside = false;
    for (int j = -kLeadSteps; j < length + kTailSteps; ++j) {
      // Step and position in single precision, as the positions are kept: a
      // product such as 10 * 0.7f rounds to 7 here, where a wider product
      // would stay just below it and land one sample early.
      const float offset = std::trunc(static_cast<float>(j) * scale);  // samples
      const int p = truncToIndex(intervalStart[b] + offset);
      if (p < 0 || p >= dataCount) {
        outside = true;  // the series has no value here
        continue;
      }
      sum[j + kLeadSteps] += data[p];
      sumSq[j + kLeadSteps] += static_cast<double>(data[p]) * data[p];
    }
    if (outside) std::fprintf(stderr, "INTERVAL %d REACHES OUTSIDE THE SERIES\n", b);
  }
  std::fprintf(stderr, "DONE averaging \n");

  {
    SafeFile file("spirals.txt");
    FILE* out = file.stream();
    const double count = intervalCount;
    for (int i = 0; i < steps; ++i) {
      // Rounding can leave the variance a hair below zero.
      double var = count * sumSq[i] - sum[i] * sum[i];
      if (var < 0.0) var = 0.0;
      std::fprintf(out, "%5.2f \t%6.2f \t%6.2f\n", i * factor / kBaseRate,
                   kBaseRate / factor * sum[i] / count, std::sqrt(var) / count);
    }
    file.commit();
  }
  delete[] sum;
  delete[] sumSq;
  std::fprintf(stderr, "Normalize END \n");
}
