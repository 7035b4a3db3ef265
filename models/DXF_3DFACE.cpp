/*
 * Reads a 3DFACE's corner coordinates from group-code pairs until the next code 0 or a failed
 * read, then derives its normal from the first three corners; drawing goes through the current
 * painter, when set.
 */
#include "DXF_3DFACE.h"

#include "DXF_painter.h"

int DXF_3DFACE::readFrom(FILE* /*unused*/) {
  while (readNext() == 0 && groupCode != 0) {
    if (processEntry()) continue;
    // Codes 10 ... 13, 20 ... 23, 30 ... 33: axis by the tens, corner by the units.
    const int axis = groupCode / 10 - 1;
    const int corner = groupCode % 10;
    // Code 21 gives axis 1, corner 1: the second coordinate of corner2; codes 14 ... 19 and 24 ...
    // 29 are skipped.
    if (groupCode >= 10 && groupCode <= 33 && corner <= 3) {
      float* c[4] = {corner1, corner2, corner3, corner4};
      c[corner][axis] = floatValue();
    }
  }
  const float a[3] = {corner1[0] - corner2[0], corner1[1] - corner2[1], corner1[2] - corner2[2]};
  const float b[3] = {corner2[0] - corner3[0], corner2[1] - corner3[1], corner2[2] - corner3[2]};
  scaledCross(a, b, normal);
  return 0;
}

void DXF_3DFACE::Draw() {
  if (DXF_painter::current != nullptr) DXF_painter::current->drawFace(*this);
}
