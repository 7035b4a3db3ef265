// A strip chart of the overlay: a time series around the cursor drawn in a
// frame of the 160 x 120 overlay space.
//
// This first version keeps the chart's settings; the plotting operations come
// with the overlay information.
#pragma once

class simplePlot {
 public:
  float duration = 0.0f;    // s shown
  float sampleTime = 0.0f;  // s per plotted value
  float baseline = 0.0f;    // overlay units, zero line of the chart
  float left = 0.0f;        // overlay units, left edge
  float width = 0.0f;       // overlay units
  char unitsLabel[12] = {}; // text at the chart's top right, at most 11 characters

  simplePlot(float duration, float dt, float baseline, float left, float width, const char* units);
  simplePlot(const simplePlot&) = delete;
  simplePlot& operator=(const simplePlot&) = delete;
};
