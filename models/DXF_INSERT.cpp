/*
 * Reads an insert's point (codes 10, 20, 30) until the next code 0 or a failed read, ignoring
 * other codes; drawing goes through the current painter, when set.
 */
#include "DXF_INSERT.h"

#include "DXF_painter.h"

int DXF_INSERT::readFrom(FILE* /*unused*/) {
  while (readNext() == 0 && groupCode != 0) {
    if (processEntry()) continue;
    switch (groupCode) {
      case 10:
        point[0] = floatValue();
        break;
      case 20:
        point[1] = floatValue();
        break;
      case 30:
        point[2] = floatValue();
        break;
      default:
        break;
    }
  }
  return 0;
}

void DXF_INSERT::Draw() {
  if (DXF_painter::current != nullptr) DXF_painter::current->drawInsert(*this);
}
