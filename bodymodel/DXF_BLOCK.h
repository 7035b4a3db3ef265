// One block definition of a DXF model: a named group of entities that
// insertions draw.
#pragma once

#include "DXF_entity_Collection.h"
#include "DXF_thing.h"

class DXF;

class DXF_BLOCK : public DXF_thing, public DXF_entity_Collection {
 public:
  // Reads one block definition; in stands just after its (0, "BLOCK") pair.
  // Returns with the pair after ENDBLK's own pairs current.
  void readFrom(DXF_reader& in);
  void setDXF(DXF* model) { owner = model; }

  float basePoint[3] = {0.0f, 0.0f, 0.0f};  // codes 10, 20, 30; stored only
  int flags = 0;                            // code 70; stored only
  DXF* owner = nullptr;                     // model whose blocks the block's insertions refer to
};
