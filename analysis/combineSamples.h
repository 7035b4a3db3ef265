// Averaging intervals read from the file of the configuration key `avg_file`,
// and the interval average of a series ("spirals.txt").
//
// Interval file (white-space separated, line breaks carry no meaning):
//   <n>  then n times  <t start> <t end>      (s since tag-on)
// Times are kept as track-sample positions (not rounded): t * 5 / factor,
// with 5 Hz the base rate and factor the configuration's smoothing factor.
#pragma once

class combineSamples {
 public:
  float* intervalStart = nullptr;  // samples, start of each interval
  float* intervalEnd = nullptr;    // samples, end of each interval
  float factor = 0.0f;             // the smoothing factor given (the configuration's smooth)
  int intervalCount = 0;           // intervals read
  int dataCount = 0;               // values in data
  float meanLength = 0.0f;         // samples, mean interval length
  float* data = nullptr;           // copy of the series given to normalize, box-filtered

  // Reads the intervals of fileName (times converted with factor f) and
  // reports their mean duration in seconds on standard error.
  combineSamples(const char* fileName, float f);
  ~combineSamples();
  combineSamples(const combineSamples&) = delete;
  combineSamples& operator=(const combineSamples&) = delete;

  // Averages the n values of series (one per track sample) over the
  // intervals, each stretched to the mean length, and writes the mean and
  // spread per step to "spirals.txt". A mean length beyond n samples is
  // refused (reported, no file written).
  void normalize(int n, const float* series);
  // Replaces data[k] by the mean of the width values from k - width / 2, for
  // every k whose window lies inside data; the ends keep their values.
  void boxFilter(int width);
};
