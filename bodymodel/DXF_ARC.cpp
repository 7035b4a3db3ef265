/*
 * Reads an arc's centre, radius and start and end angles from its pairs; the painter draws it.
 */
#include "DXF_ARC.h"

#include "DXF_painter.h"

int DXF_ARC::readFrom(DXF_reader& in) {
  readPairs(in, [this, &in] {
    if (in.takeCoordinate(10, centre)) return;
    if (in.groupCode() == 40)
      in.floatValue(radius);
    else if (in.groupCode() == 50)
      in.floatValue(startAngle);
    else if (in.groupCode() == 51)
      in.floatValue(endAngle);
  });
  return 0;
}

void DXF_ARC::paint(DXF_painter& painter) {
  painter.drawArc(*this);
}
