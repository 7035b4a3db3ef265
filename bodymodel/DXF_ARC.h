// A circular arc in its own coordinate system (extrusion), running
// counter-clockwise from the start to the end angle.
#pragma once

#include "DXF_entity.h"

class DXF_ARC : public DXF_entity {
 public:
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_ARC"; }
  void paint(DXF_painter& painter) override;

  float centre[3] = {0.0f, 0.0f, 0.0f};  // codes 10, 20, 30
  float radius = 0.0f;                   // code 40
  float startAngle = 0.0f;               // code 50, degrees from the x axis
  float endAngle = 0.0f;                 // code 51, degrees
};
