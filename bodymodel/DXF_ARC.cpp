#include "DXF_ARC.h"

#include "DXF_painter.h"

int DXF_ARC::readFrom(FILE* /*unused*/) {
  readPairs([this] {
    if (takeCoordinate(10, centre)) return;
    if (groupCode == 40)
      floatValue(radius);
    else if (groupCode == 50)
      floatValue(startAngle);
    else if (groupCode == 51)
      floatValue(endAngle);
  });
  return 0;
}

void DXF_ARC::paint(DXF_painter& painter) {
  painter.drawArc(*this);
}
