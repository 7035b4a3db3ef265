// A strip chart of the overlay: a fixed-width window of a per-sample series,
// starting at a given index, drawn in the 160 x 120 overlay space (x from the
// left edge, y from the bottom edge, overlay units).
//
// Chart geometry: the frame spans baseline - 15 ... baseline + 10 vertically
// and left ... left + width horizontally; one unit of the plotted quantity is
// 5 overlay units up (plotRate scales to what it shows). A chart draws
// pointCount + 1 values, indices 0 ... pointCount, the first at the left edge
// and the last at the right edge.
//
// Every plotting operation takes the number of values its series holds and
// draws no point whose index lies outside 0 ... count - 1, nor one whose value
// is not a finite number: the line breaks there.
#pragma once

class simplePlot {
 public:
  float left = 0.0f;            // overlay units, x of the left edge
  float width = 0.0f;           // overlay units
  float baseline = 0.0f;        // overlay units, y of the zero line
  float sampleTime = 0.0f;      // s between two plotted values
  float unitsPerSecond = 0.0f;  // overlay units per s: width / duration
  float pointSpacing = 0.0f;    // overlay units between two values: width / pointCount
  int pointCount = 0;           // trunc(duration / sampleTime + 1); 0 when sampleTime <= 0
  char unitsLabel[12] = {};     // text at the chart's top right, at most 11 characters

  // duration: s shown; dt: s between two values; baseline, left, width in
  // overlay units; units: label text (copied, cut to 11 characters).
  simplePlot(float duration, float dt, float baseline, float left, float width, const char* units);
  simplePlot(const simplePlot&) = delete;
  simplePlot& operator=(const simplePlot&) = delete;

  // Frame, grid, time marks, the title and the units label, in the colour
  // current at the call for the texts.
  void plotFrame(const char* title);
  // Chart of series[start + i] * scale for i = 0 ... pointCount. Values whose
  // absent entry is set (absent, when given, holds count flags) have no point.
  void plotValue(const float* series, float scale, int start, const char* title, int count,
                 const bool* absent = nullptr);
  // Chart of the change per second (series[start + i] - series[start + i - 1]) / sampleTime.
  void plotDelta(const float* series, int start, const char* title, int count);
  // Scatter of the samples from ... to - 1 whose series value changes by more
  // than 0.4 from the previous sample: axes[a][2] (x) against 10 times the
  // change (y), around the cross at (20, 20). A sample whose change or x is
  // not a finite number has no mark. Reads no field of a chart.
  static void Plot2DdescAscent(const float axes[][3], const float* series, int from, int to,
                               int count);
  // Chart of the change per second, as plotDelta, scaled to what it shows:
  // the largest absolute value of the window sets the half range R
  // (chartHalfRange, at least minHalfRange), drawn at the grid lines
  // baseline + 10 (+R) and baseline - 10 (-R) and labelled there at the left
  // edge; the title stands at the chart's top left and the window's span
  // ("30 s") at its top right (in place of the units label).
  void plotRate(const float* series, int start, const char* title, int count, float minHalfRange);
  // The half range the last plotRate drew with (m/s for a series in m); 0
  // before any.
  float lastHalfRange = 0.0f;
  // Chart of the 3-D step length per second between points start + i - 1 and
  // start + i of the coordinate series xs, ys, zs (m).
  void plotSpeed(const float* xs, const float* ys, const float* zs, int start, const char* title,
                 int count);

 private:
  // Frame lines: the zero line, the grid at baseline + 10, 5, -5, -10, -15,
  // the time marks at 10 and 20 s and the black borders.
  void frameLines();
  // Green line strip through (left + i * pointSpacing, baseline + unit * q(start + i))
  // for the i in 0 ... pointCount whose series index start + i lies in
  // first ... count - 1; the others are not drawn. An index whose q is not
  // finite has no point and breaks the line.
  template <class F>
  void plotLine(int start, int first, int count, F q, float unit = 5.0f);
};
