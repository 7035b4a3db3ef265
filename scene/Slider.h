// A horizontal slider of the overlay (160 x 120 overlay units): a strip
// (4 units high unless asked otherwise) with the profile of a series and an
// 8-unit cursor box that the user drags. The time slider of a run is the
// depth strip at the top: it spans (1, kTimeSliderY) to (159, 119), and its
// value is a sample index of track 1 between 2 and samples - 100; the scene
// sets it to the cursor at every frame.
//
// The input and value arithmetic (update, setValue and the profile points)
// needs no OpenGL; draw and highlightCursor draw.
#pragma once

// Input types of Slider::update.
enum { SLIDER_PRESS = 1, SLIDER_RELEASE = 2, SLIDER_DRAG = 33 };

// The time slider's strip: 10 overlay units high (40 px on the first
// 480-px window, where a 239-m dive drawn on the scale of a 1087-m one spans
// about 9 px), from y 109 to 119, inside the top tenth of the window where a
// press goes to the slider.
constexpr float kTimeSliderHeight = 10.0f;
constexpr float kTimeSliderY = 119.0f - kTimeSliderHeight;

class Slider {
 public:
  float value = 0.0f;            // current value
  int dragging = 0;              // 1 while the cursor box is grabbed
  float x = 0.0f;                // overlay units, left end of the strip
  float y = 0.0f;                // overlay units, bottom of the strip
  float width = 0.0f;            // overlay units, length of the strip
  float height = 4.0f;           // overlay units, height of the strip and the cursor box
  float cursorPos = 0.0f;        // overlay units, left edge of the cursor box from x (0 ... width - 8)
  float dragStartCursor = 0.0f;  // cursorPos when the grab began
  float dragStartX = 0.0f;       // overlay units, pointer x when the grab began
  float minValue = 0.0f;         // value at the left end
  float maxValue = 0.0f;         // value at the right end (may be below minValue)
  bool enabled = true;           // nothing clears it

  // The cursor starts at width * (value - min) / (max - min) (the full width,
  // no range check); the first setValue places it properly. An empty range
  // (max = min) puts it at 0.
  Slider(float x, float y, float width, float value, float min, float max, float height = 4.0f);
  virtual ~Slider() = default;  // draw is virtual: so is the destructor
  Slider(const Slider&) = delete;
  Slider& operator=(const Slider&) = delete;

  // Strip, profile of series[0 ... n - 1] scaled by max (series values
  // between max and 0 map to the bottom and top edges), cursor box and its
  // centre mark. Draws nothing when disabled.
  virtual void draw(float* series, float max, int n);

  // Pointer input at (px, py), overlay units; type SLIDER_PRESS, _RELEASE or
  // _DRAG. Returns the value.
  float update(float px, float py, int type);
  // Sets the value, corrected into the range, and places the cursor box. A
  // correction is reported on standard error when the value leaves the range
  // (or moves to its other end), not again while it stays out.
  void setValue(float v);
  float getValue();
  // Move the value by a step that suits the size of the range.
  float incrementValue();
  float decrementValue();
  // Two white marks on the cursor box.
  void highlightCursor();

  // Profile of an n-sample series: every sample up to 500 samples, else every
  // (n / 500)-th, so at most about 1000 points are drawn.
  static int profileStep(int n);
  // Point i of the profile of series value v, scaled by max, overlay units.
  // A max of 0 (a track that never leaves the surface) puts the point on the
  // top edge.
  float profileX(int i, int n) const;
  float profileY(float v, float max) const;

 private:
  // cursorPos for value v: (v - min) / (max - min) * span; 0 for an empty range.
  float positionFor(float v, float span) const;
  // End of the range the last setValue corrected to: -1 minValue, +1
  // maxValue, 0 none.
  int reportedSide_ = 0;
};
