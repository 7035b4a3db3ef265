/*
 * Reads a face's four corners, builds its normal from the first three, and passes drawing to the
 * painter.
 */
#include "DXF_3DFACE.h"

#include "DXF_painter.h"

int DXF_3DFACE::readFrom(DXF_reader& in) {
  readPairs(in, [this, &in] {
    // The || chain stops at the first corner code that takes the pair.
    in.takeCoordinate(10, corner1) || in.takeCoordinate(11, corner2) ||
        in.takeCoordinate(12, corner3) || in.takeCoordinate(13, corner4);
  });
  const float a[3] = {corner1[0] - corner2[0], corner1[1] - corner2[1], corner1[2] - corner2[2]};
  const float b[3] = {corner2[0] - corner3[0], corner2[1] - corner3[1], corner2[2] - corner3[2]};
  scaledCross(a, b, normal);
  return 0;
}

void DXF_3DFACE::paint(DXF_painter& painter) {
  painter.drawFace(*this);
}
