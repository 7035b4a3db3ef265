// One layer of a DXF model and the entities on it.
#pragma once

#include "DXF_entity_Collection.h"
#include "DXF_thing.h"

class DXF_layer : public DXF_thing, public DXF_entity_Collection {
 public:
  // Reads one LAYER table record, from the current pair up to the next code-0
  // pair: handle, name and colour (a negative colour number turns it off).
  void readFrom(DXF_reader& in);
  void setRGB(float red, float green, float blue);
  void TogleVisibility() { visible = !visible; }

  float r = 1.0f, g = 1.0f, b = 1.0f;  // layer colour, fractions; not applied
  int visible = 1;                     // 0 once its colour number was negative
};
