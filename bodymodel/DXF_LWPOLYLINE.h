// A light-weight polyline: straight segments through 2-D points at one
// elevation, in its own coordinate system (extrusion); the only kind that
// draws in its own colour.
#pragma once

#include "DXF_entity.h"

class DXF_LWPOLYLINE : public DXF_entity {
 public:
  DXF_LWPOLYLINE() = default;
  ~DXF_LWPOLYLINE() override { delete[] points; }
  DXF_LWPOLYLINE(const DXF_LWPOLYLINE&) = delete;
  DXF_LWPOLYLINE& operator=(const DXF_LWPOLYLINE&) = delete;
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_LWPOLYLINE"; }
  void paint(DXF_painter& painter) override;

  float* points = nullptr;  // x, y, z of each point, file units; z is 0
  int pointCount = 0;       // code 90: the number of points announced
  int flags = 0;            // code 70; bit 1: closed
  float elevation = 0.0f;   // code 38, the z of every point

  // Points completed by their code-20 pair (at most pointCount); only these
  // are drawn. The array holds pointCapacity points and grows, up to
  // pointCount, as the points arrive, so a large announced count costs no
  // memory until its points are there.
  int pointsRead = 0;
  int pointCapacity = 0;

 private:
  bool reservePoint(int i);
  bool countRead_ = false;  // a code-90 pair has been taken
};
