// An insertion of a block at a point of its own coordinate system.
#pragma once

#include "DXF_entity.h"

class DXF_BLOCK;

class DXF_INSERT : public DXF_entity {
 public:
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_INSERT"; }
  void paint(DXF_painter& painter) override;
  void setBlock(DXF_BLOCK* b) { block = b; }

  float point[3] = {0.0f, 0.0f, 0.0f};         // codes 10, 20, 30
  float scaleFactors[3] = {1.0f, 1.0f, 1.0f};  // always 1 (codes 41-43 not read)
  DXF_BLOCK* block = nullptr;  // the block named by the insertion (its name, code 2)
};
