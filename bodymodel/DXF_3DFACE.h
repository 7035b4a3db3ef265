// A three- or four-sided face (a triangle repeats its third corner).
#pragma once

#include "DXF_entity.h"

class DXF_3DFACE : public DXF_entity {
 public:
  // Reads the corners, then makes the normal from the first three.
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_3DFACE"; }
  void paint(DXF_painter& painter) override;

  float corner1[3] = {0.0f, 0.0f, 0.0f};  // codes 10, 20, 30
  float corner2[3] = {0.0f, 0.0f, 0.0f};  // codes 11, 21, 31
  float corner3[3] = {0.0f, 0.0f, 0.0f};  // codes 12, 22, 32
  float corner4[3] = {0.0f, 0.0f, 0.0f};  // codes 13, 23, 33
  // Unit normal (corner1 - corner2) x (corner2 - corner3).
  float normal[3] = {0.0f, 0.0f, 1.0f};
};
