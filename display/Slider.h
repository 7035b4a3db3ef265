// The time slider of the overlay: a strip with the depth profile of the track
// and a cursor box, in the 160 x 120 overlay space.
//
// This first version keeps its geometry and value; drawing and the pointer
// handling come with the overlay controls.
#pragma once

class Slider {
 public:
  float x = 0.0f;       // overlay units, left end of the strip
  float y = 0.0f;       // overlay units, bottom of the strip
  float width = 0.0f;   // overlay units
  float value = 0.0f;   // current value (a sample index for the time slider)
  float minimum = 0.0f;
  float maximum = 0.0f;

  Slider(float x, float y, float width, float value, float min, float max);
  virtual ~Slider() = default;
  Slider(const Slider&) = delete;
  Slider& operator=(const Slider&) = delete;

  // Draws the strip with the profile of the first n values of series, scaled by max.
  virtual void draw(float* series, float max, int n);
  // Sets the value within the range and places the cursor box.
  void setValue(float v);
};
