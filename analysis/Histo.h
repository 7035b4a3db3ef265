// Histograms of track series written as small text tables: the start-up depth
// histogram "DepthHist.csv", the per-section histograms of pitch, roll, depth
// and heading change, and the two-dimensional count table "bin2D.txt".
//
// The 1-D form holds only its sample range and the five bin layouts;
// every histogram counts into a table of its own made and freed within the
// call. The 2-D form holds its count table until the object is destroyed.
#pragma once

#include <cstdio>

// Bin layout codes of makeHisto.
#define HISTO_PITCH 1    // pitch, degrees
#define HISTO_HEADING 2  // heading, degrees
#define HISTO_ROLL 3     // roll, degrees
#define HISTO_DEPTH 4    // z, m (negative down)
#define HISTO_DAZIM 5    // heading change, deg/s

class Histo {
 public:
  int** grid = nullptr;  // 2-D count table: binsX rows of binsY counts (2-D form only)
  int binsX = 0;         // rows of the 2-D table (first variable)
  int binsY = 0;         // columns of the 2-D table (second variable)
  int rangeStart = 0;    // first sample of the 1-D range
  int rangeEnd = 0;      // end sample of the 1-D range
  float stepX = 0.0f;    // bin width of the first variable
  float stepY = 0.0f;    // bin width of the second variable
  float originX = 0.0f;  // lower edge of the first row
  float originY = 0.0f;  // lower edge of the first column
  // Bin layouts: width, minimum, maximum, in the unit of the series.
  float depthSpec[3] = {0.0f, 0.0f, 0.0f};    // m; negative width: bins run downward
  float headingSpec[3] = {0.0f, 0.0f, 0.0f};  // degrees
  float pitchSpec[3] = {0.0f, 0.0f, 0.0f};    // degrees
  float rollSpec[3] = {0.0f, 0.0f, 0.0f};     // degrees
  float dazimSpec[3] = {0.0f, 0.0f, 0.0f};    // deg/s

  // 1-D form over samples start ... end; sets the five bin layouts.
  Histo(int start, int end);
  // 2-D form: first variable from x0 to x1 in steps of dx (rows), second
  // from y0 to y1 in steps of dy (columns); the table starts at zero. A step
  // that is zero or not a number, a bound that is not a number, or more than
  // ten million cells is refused with a message: the table is then empty.
  Histo(float x0, float x1, float dx, float y0, float y1, float dy);
  ~Histo();
  Histo(const Histo&) = delete;
  Histo& operator=(const Histo&) = delete;

  // 2-D form: counts the pair (a, b) in its cell; pairs outside the table
  // are not counted.
  void add(float a, float b);
  // 2-D form: writes the table to "bin2D.txt".
  void print();

  // Writes the depth histogram of z (m, negative down) over samples
  // start ... end - 1 into the open file; width and maxDepth in m (positive).
  // The caller opens and closes the file.
  void depthHisto(const float* z, int start, int end, float width, float maxDepth, FILE* file);

  // Creates fileName and writes the histogram of values over samples
  // start ... end - 1 by the bin layout of type (HISTO_PITCH ...
  // HISTO_DAZIM).
  void makeHisto(const float* values, int start, int end, int type, const char* fileName);
};
