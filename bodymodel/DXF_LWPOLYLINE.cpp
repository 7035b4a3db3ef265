#include "DXF_LWPOLYLINE.h"

#include <cstring>

#include "DXF_painter.h"

// Makes room for point i (i < pointCount); false when there is none.
bool DXF_LWPOLYLINE::reservePoint(int i) {
  if (i < 0 || i >= pointCount) return false;
  if (i < pointCapacity) return true;
  long long capacity = pointCapacity == 0 ? 16 : 2LL * pointCapacity;
  if (capacity > pointCount) capacity = pointCount;
  float* grown = new float[static_cast<size_t>(capacity) * 3];
  std::memset(grown, 0, static_cast<size_t>(capacity) * 3 * sizeof(float));
  if (points != nullptr)
    std::memcpy(grown, points, static_cast<size_t>(pointCapacity) * 3 * sizeof(float));
  delete[] points;
  points = grown;
  pointCapacity = static_cast<int>(capacity);
  return true;
}

int DXF_LWPOLYLINE::readFrom(DXF_reader& in) {
  int i = 0;  // index of the point being read
  readPairs(in, [this, &in, &i] {
    switch (in.groupCode()) {
      case 90:
        // The first count sizes the polyline; points before it, beyond it,
        // and a second count are passed over.
        if (!countRead_) {
          countRead_ = true;
          const int n = in.intValue();
          pointCount = n > 0 ? n : 0;
        }
        break;
      case 10:
        if (reservePoint(i)) in.floatValue(points[3 * i]);
        break;
      case 20:
        if (reservePoint(i)) {
          in.floatValue(points[3 * i + 1]);
          points[3 * i + 2] = 0.0f;
          ++i;
          pointsRead = i;
        }
        break;
      case 38:
        in.floatValue(elevation);
        break;
      case 70:
        flags = in.intValue();
        break;
      default:
        break;
    }
  });
  return 0;
}

void DXF_LWPOLYLINE::paint(DXF_painter& painter) {
  painter.drawLwPolyline(*this);
}
