// A circle of n points in the x-y plane, drawn filled or as an outline.
// No part of the program creates one at present.
#pragma once

class Circ {
 public:
  float* x = nullptr;     // n x coordinates, in the diameter's unit
  float* y = nullptr;     // n y coordinates
  float count = 0.0f;     // number of points

  // n points on a circle of diameter d about the origin.
  Circ(float d, int n);
  virtual ~Circ();
  Circ(const Circ&) = delete;
  Circ& operator=(const Circ&) = delete;

  // A triangle fan of the centre and the points, scaled by s on every axis
  // (the scale stays on the current matrix).
  void Filled(float s);
  void Filled();
  void Outline();
};
