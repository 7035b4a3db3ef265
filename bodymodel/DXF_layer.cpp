#include "DXF_layer.h"

void DXF_layer::readFrom(FILE* /*unused*/) {
  while (!atEnd && groupCode != 0) {
    if (!processEntry() && groupCode == 62) {
      const int colour = intValue();
      float cr, cg, cb;
      if (colour < 0)
        visible = 0;
      else if (lookUpColour(colour, cr, cg, cb))
        setRGB(cr, cg, cb);
      // 0 (by block) and numbers above 256 have no table entry: colour kept.
    }
    readNext();
  }
}

void DXF_layer::setRGB(float red, float green, float blue) {
  r = red;
  g = green;
  b = blue;
}
