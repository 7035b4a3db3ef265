// Averaging intervals read from the file of the configuration key `avg_file`.
//
// This first version reads nothing; the interval reader comes with the
// annotation inputs.
#pragma once

class combineSamples {
 public:
  float factor = 0.0f;    // the smoothing factor given (the configuration's smooth)
  int intervalCount = 0;  // intervals read

  // Reads the intervals of fileName (times converted with factor) and reports
  // their mean duration.
  combineSamples(const char* fileName, float factor);
  combineSamples(const combineSamples&) = delete;
  combineSamples& operator=(const combineSamples&) = delete;
};
