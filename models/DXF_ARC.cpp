/*
 * Reads an arc's centre, radius (code 40) and start and end angles (50, 51) from group-code pairs;
 * drawing goes through the current painter, when set.
 */
#include "DXF_ARC.h"

#include "DXF_painter.h"

int DXF_ARC::readFrom(FILE* /*unused*/) {
  readPairs([this] {
    if (takeCoordinate(10, centre)) return;
    if (groupCode == 40)
      radius = floatValue();
    else if (groupCode == 50)
      startAngle = floatValue();
    else if (groupCode == 51)
      endAngle = floatValue();
  });
  return 0;
}

void DXF_ARC::Draw() {
  if (DXF_painter::current != nullptr) DXF_painter::current->drawArc(*this);
}
