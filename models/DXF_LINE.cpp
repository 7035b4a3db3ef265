/*
 * Reads a line's start (codes 10, 20, 30) and end (11, 21, 31) until the next code 0 or a failed
 * read; other codes leave both as they were.
 */
#include "DXF_LINE.h"

#include "DXF_painter.h"

int DXF_LINE::readFrom(FILE* /*unused*/) {
  while (readNext() == 0 && groupCode != 0) {
    if (processEntry()) continue;
    switch (groupCode) {
      case 10:
        start[0] = floatValue();
        break;
      case 20:
        start[1] = floatValue();
        break;
      case 30:
        start[2] = floatValue();
        break;
      case 11:
        end[0] = floatValue();
        break;
      case 21:
        end[1] = floatValue();
        break;
      case 31:
        end[2] = floatValue();
        break;
      default:
        break;
    }
  }
  return 0;
}

// Nothing is drawn while no painter is current.
void DXF_LINE::Draw() {
  if (DXF_painter::current != nullptr) DXF_painter::current->drawLine(*this);
}
