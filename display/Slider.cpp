#include "Slider.h"

Slider::Slider(float px, float py, float w, float v, float min, float max)
    : x(px), y(py), width(w), value(v), minimum(min), maximum(max) {}

// Draws nothing yet: the strip and its profile come with the overlay controls.
void Slider::draw(float* /*series*/, float /*max*/, int /*n*/) {}

// Does nothing yet: clamping and the cursor box come with the overlay controls.
void Slider::setValue(float /*v*/) {}
