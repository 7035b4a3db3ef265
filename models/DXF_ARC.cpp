#include "DXF_ARC.h"

#include "DXF_painter.h"

int DXF_ARC::readFrom(FILE* /*unused*/) {
  while (readNext() == 0 && groupCode != 0) {
    if (processEntry()) continue;
    switch (groupCode) {
      case 10:
        centre[0] = floatValue();
        break;
      case 20:
        centre[1] = floatValue();
        break;
      case 30:
        centre[2] = floatValue();
        break;
      case 40:
        radius = floatValue();
        break;
      case 50:
        startAngle = floatValue();
        break;
      case 51:
        endAngle = floatValue();
        break;
      default:
        break;
    }
  }
  return 0;
}

void DXF_ARC::Draw() {
  if (DXF_painter::current != nullptr) DXF_painter::current->drawArc(*this);
}
