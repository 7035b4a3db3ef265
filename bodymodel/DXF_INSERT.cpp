#include "DXF_INSERT.h"

#include "DXF_painter.h"

int DXF_INSERT::readFrom(DXF_reader& in) {
  // The block's name (code 2) is taken by processEntry; scale and rotation
  // are passed over.
  readPairs(in, [this, &in] { in.takeCoordinate(10, point); });
  return 0;
}

void DXF_INSERT::paint(DXF_painter& painter) {
  painter.drawInsert(*this);
}
