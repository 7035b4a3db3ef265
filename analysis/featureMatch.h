// Search of three sample series for stretches that resemble a template
// stretch. The series are reduced by 6 (Hamming-window decimation with the
// spike rule) into four feature series: the level (first series, in its own
// unit, e.g. z in m), the inclination (third series in degrees / 180), and the
// cosine and sine of the second series (an angle taken in radians as given).
//
// Positions of the feature series are reduced samples: reduced sample j
// covers input samples 6j ... 6j + 11.
#pragma once

class featureMatch {
 public:
  int inputCount = 0;               // input samples n
  int reduction = 6;                // input samples per reduced sample
  int reducedCount = 0;             // n / 6 - 1, length of each feature series (0 or less: none)
  float* levelSeries = nullptr;     // first series, reduced
  float* inclinationSeries = nullptr;  // third series, reduced, / 180
  float* cosSeries = nullptr;       // cos of the second series, reduced
  float* sinSeries = nullptr;       // sin of the second series, reduced
  float reducedStep = 0.0f;         // 6 / rate: seconds per reduced sample when rate is in samples/s

  // Builds the feature series from n samples of first, second and third
  // (read only); rate is the input sample rate.
  featureMatch(int n, float rate, const float* first, const float* second, const float* third);
  ~featureMatch();
  featureMatch(const featureMatch&) = delete;
  featureMatch& operator=(const featureMatch&) = delete;

  // Score of feature position p against the template tmpl (four series of
  // length, in the order level, inclination, cos, sin): the mean absolute
  // difference of each feature, summed over the four. 0 for an identical
  // stretch.
  float score(int p, float* const tmpl[4], int length) const;

  // Scans the feature series for stretches like the template taken from input
  // samples fromSample ... toSample (reduced positions fromSample / 6 to
  // toSample / 6, the latter excluded). Returns the number of matches found;
  // the first capacity of their reduced positions, in increasing order, go to
  // positions when given. An empty template, or one that does not lie inside
  // the feature series, finds none.
  int getMatches(int fromSample, int toSample, int* positions = nullptr, int capacity = 0);
};
