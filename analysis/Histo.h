// Histograms of track series written as small text tables: the start-up depth
// histogram "DepthHist.csv", the per-section histograms and a 2-D count table.
//
// This first version holds the sample range of the 1-D form; the tables are
// written once the histogram writers exist.
#pragma once

#include <cstdio>

class Histo {
 public:
  int rangeStart = 0;  // first sample of the 1-D range
  int rangeEnd = 0;    // end sample of the 1-D range

  // 1-D form over samples start ... end.
  Histo(int start, int end);
  Histo(const Histo&) = delete;
  Histo& operator=(const Histo&) = delete;

  // Writes the depth histogram of z (m, negative down) over samples
  // start ... end into the open file; width and maxDepth in m. The caller
  // opens and closes the file.
  void depthHisto(float* z, int start, int end, float width, float maxDepth, FILE* file);
};
