// A straight line segment between two points (file coordinates).
#pragma once

#include "DXF_entity.h"

class DXF_LINE : public DXF_entity {
 public:
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_LINE"; }
  void paint(DXF_painter& painter) override;

  float start[3] = {0.0f, 0.0f, 0.0f};  // codes 10, 20, 30
  float end[3] = {0.0f, 0.0f, 0.0f};    // codes 11, 21, 31
};
