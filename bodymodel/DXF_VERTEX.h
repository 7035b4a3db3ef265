// One vertex record of a POLYLINE: a point of a mesh, or a face record of a
// polyface mesh (its faceIndex values are 1-based record positions, negative
// for an invisible edge, 0 for none).
#pragma once

#include "DXF_entity.h"

class DXF_VERTEX : public DXF_entity {
 public:
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_VERTEX"; }
  void paint(DXF_painter&) override {}  // drawn by its POLYLINE
  float* getPoint() { return point; }
  // |faceIndex[i]| for i = 0 ... 3, else 0.
  int getIndex(int i) const;
  int isPolyfaceMeshVertex() const { return flags & 128; }
  int is3DPolygonVertex() const { return flags & 64; }

  float point[3] = {0.0f, 0.0f, 0.0f};  // codes 10, 20, 30
  int flags = 0;                        // code 70; stored only
  int faceIndex[4] = {0, 0, 0, 0};      // codes 71, 72, 73, 74
};
