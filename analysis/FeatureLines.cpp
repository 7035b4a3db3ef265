#include "FeatureLines.h"

#include <algorithm>

#include "Fourier.h"
#include "acouSpeed.h"
#include "diveClasses.h"

void writeNorthAccel(FILE* file, const TrackSeries& s, int cursor) {
  const int n = s.count;
  if (file == nullptr || n == 0 || s.northAccel == nullptr) return;
  const int end = std::min(cursor + 100, n - 1);
  for (int i = std::max(cursor, 0); i <= end; ++i) std::fprintf(file, "\t%3.3f ", s.northAccel[i]);
  std::fprintf(file, "\n");
}

namespace {

// Centroid (Hz) of the power spectrum of the kFlukeWindowSamples fluking
// values from cursor - 32 (samples beyond the track count as 0), over bins
// 1 ... 31; 0 for a signal without power or without a transform.
float flukingCentroid(const TrackSeries& s, float sampleRate, int cursor, CFourier* fourier,
                      float* spectrum) {
  float window[kFlukeWindowSamples] = {};
  for (int i = 0; i < kFlukeWindowSamples; ++i) {
    const int k = cursor - kFlukeWindowSamples / 2 + i;
    if (k >= 0 && k < s.count && s.flukeSignal != nullptr) window[i] = s.flukeSignal[k];
  }
  float centroid = 0.0f;  // Hz
  if (fourier != nullptr) {
    fourier->ComplexFFT(window, kFlukeWindowSamples, kFlukeWindowSamples / 2, spectrum, FFT_POWER);
    float sum = 0.0f;
    float moment = 0.0f;
    for (int i = 1; i <= 31; ++i) {
      sum += spectrum[i];
      moment += (i - 0.5f) * spectrum[i];
    }
    // A signal without power has no centroid; 0 is written then.
    if (sum > 0.0f) centroid = sampleRate * moment / (sum * kFlukeWindowSamples);
  }
  return centroid;
}

}  // namespace

void writeFeatureLine(FILE* file, const TrackSeries& s, const SampleClock& clock, int cursor,
                      const FeatureSources& src) {
  const int n = s.count;
  if (file == nullptr || cursor < 0 || cursor >= n) return;
  const float sps = clock.secPerSample;
  int start = -1;
  int end = -1;
  float depth = -1.0f;  // z of the deepest sample, m
  int index = -1;
  if (src.dives != nullptr) index = src.dives->inDive(cursor, start, end, depth);
  std::fprintf(file, "%d  \t%f \t%f \t%f ", index + 1, clock.tagOnHours + start * sps / 3600.0f,
               (end - start) * sps, depth);
  if (!src.categoriesLoaded) {
    std::fprintf(file, "\t%f ", clock.tagOnHours + cursor * sps / 3600.0f);
    clock.writeCell(file, static_cast<int>(cursor * sps));
    const float centroid = flukingCentroid(s, clock.sampleRate, cursor, src.fourier, src.spectrum);
    std::fprintf(file, "\t%5.2f \t%f ", s.z[cursor], centroid);
  } else {
    // Lunge record of the flow-noise speed values; m, the position of the
    // speed maximum, counts speed values and is added to the cursor as samples.
    const int m = src.acou != nullptr ? src.acou->recordLunge(file, true) : 0;
    std::fprintf(file, "\t%f ", clock.tagOnHours + (m + cursor) * sps / 3600.0f);
    clock.writeCell(file, static_cast<int>((m + cursor) * sps));
    const int at = std::min(std::max(cursor + m, 0), n - 1);
    std::fprintf(file, "\t%5.2f ", s.z[at]);
  }
  std::fprintf(file, "\t%s \n", src.category.c_str());
}
