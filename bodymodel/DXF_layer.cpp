#include "DXF_layer.h"

void DXF_layer::readFrom(DXF_reader& in) {
  while (!in.atEnd() && in.groupCode() != 0) {
    if (!processEntry(in) && in.groupCode() == 62) {
      const int colour = in.intValue();
      float cr, cg, cb;
      if (colour < 0)
        visible = 0;
      else if (DXF_reader::lookUpColour(colour, cr, cg, cb))
        setRGB(cr, cg, cb);
      // 0 (by block) and numbers above 256 have no table entry: colour kept.
    }
    in.readNext();
  }
}

void DXF_layer::setRGB(float red, float green, float blue) {
  r = red;
  g = green;
  b = blue;
}
