// Feature series of three sample series and the template search over them.
#include "featureMatch.h"

#include <cmath>

#include "Matrix.h"

namespace {

constexpr int kReduction = 6;         // input samples per reduced sample
constexpr float kStartScore = 100.0f; // best score before any position is scored
constexpr float kMatchScore = 1.0f;   // a recorded match scores below this

}  // namespace

featureMatch::featureMatch(int n, float rate, const float* first, const float* second,
                           const float* third) {
  inputCount = n;
  reduction = kReduction;
  reducedStep = kReduction / rate;
  reducedCount = n / kReduction - 1;
  if (reducedCount <= 0) return;  // fewer than 12 samples: no feature series

  levelSeries = new float[reducedCount]();
  inclinationSeries = new float[reducedCount]();
  cosSeries = new float[reducedCount]();
  sinSeries = new float[reducedCount]();

  TwMatrix::reduceVec2(n, kReduction, first, levelSeries);
  TwMatrix::reduceVec2(n, kReduction, third, inclinationSeries);
  for (int i = 0; i < reducedCount; i++) inclinationSeries[i] /= 180.0f;

  float* scratch = new float[n];
  for (int i = 0; i < n; i++) scratch[i] = std::cos(second[i]);
  TwMatrix::reduceVec2(n, kReduction, scratch, cosSeries);
  for (int i = 0; i < n; i++) scratch[i] = std::sin(second[i]);
  TwMatrix::reduceVec2(n, kReduction, scratch, sinSeries);
  delete[] scratch;
}

featureMatch::~featureMatch() {
  delete[] levelSeries;
  delete[] inclinationSeries;
  delete[] cosSeries;
  delete[] sinSeries;
}

float featureMatch::score(int p, float* const tmpl[4], int length) const {
  if (length <= 0) return 0.0f;
  float level = 0.0f, incl = 0.0f, c = 0.0f, s = 0.0f;  // summed absolute differences
  for (int k = 0; k < length; k++) {
    level += std::fabs(levelSeries[p + k] - tmpl[0][k]);
    incl += std::fabs(inclinationSeries[p + k] - tmpl[1][k]);
    c += std::fabs(cosSeries[p + k] - tmpl[2][k]);
    s += std::fabs(sinSeries[p + k] - tmpl[3][k]);
  }
  return (level + incl + c + s) / length;
}

int featureMatch::getMatches(int fromSample, int toSample, int* positions, int capacity) {
  const int first = fromSample / kReduction;
  const int length = toSample / kReduction - first;
  if (length <= 0 || first < 0 || first + length > reducedCount) return 0;

  // Copy of the template stretch: level, inclination, cos, sin.
  float* const series[4] = {levelSeries, inclinationSeries, cosSeries, sinSeries};
  float* tmpl[4];
  for (int f = 0; f < 4; f++) {
    tmpl[f] = new float[length];
    for (int k = 0; k < length; k++) tmpl[f][k] = series[f][first + k];
  }

  int found = 0;
  float best = kStartScore;
  int bestPos = 0;
  for (int p = 0; p < reducedCount - 2 * length; p++) {
    const float sc = score(p, tmpl, length);
    if (sc < best) {
      best = sc;
      bestPos = p;
    }
    // The best is taken as a match once the scan has moved more than a
    // template length past it without finding a better one.
    if (p - bestPos > length && best < kMatchScore) {
      if (positions != nullptr && found < capacity) positions[found] = bestPos;
      found++;
      best = kStartScore;
    }
  }

  for (int f = 0; f < 4; f++) delete[] tmpl[f];
  return found;
}
