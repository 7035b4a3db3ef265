/*
 * Reads a segment's end points (codes 10, 11); the painter draws it.
 */
#include "DXF_LINE.h"

#include "DXF_painter.h"

int DXF_LINE::readFrom(DXF_reader& in) {
  readPairs(in, [this, &in] { in.takeCoordinate(10, start) || in.takeCoordinate(11, end); });
  return 0;
}

void DXF_LINE::paint(DXF_painter& painter) {
  painter.drawLine(*this);
}
