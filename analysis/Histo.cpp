#include "Histo.h"

Histo::Histo(int start, int end) : rangeStart(start), rangeEnd(end) {}

// Writes nothing yet: the depth table comes with the histogram writers.
void Histo::depthHisto(float* /*z*/, int /*start*/, int /*end*/, float /*width*/,
                       float /*maxDepth*/, FILE* /*file*/) {}
