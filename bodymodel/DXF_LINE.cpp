#include "DXF_LINE.h"

#include "DXF_painter.h"

int DXF_LINE::readFrom(FILE* /*unused*/) {
  readPairs([this] { takeCoordinate(10, start) || takeCoordinate(11, end); });
  return 0;
}

void DXF_LINE::paint(DXF_painter& painter) {
  painter.drawLine(*this);
}
