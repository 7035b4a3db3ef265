#include "DXF_BLOCK.h"

#include <cstring>

#include "DXF.h"
#include "DXF_INSERT.h"

void DXF_BLOCK::readFrom(DXF_reader& in) {
  // Header pairs up to the first code-0 pair.
  in.readNext();
  while (!in.atEnd() && in.groupCode() != 0) {
    if (!processEntry(in) && !in.takeCoordinate(10, basePoint) && in.groupCode() == 70)
      flags = in.intValue();
    in.readNext();
  }
  // The entities of the definition, whatever their layer names.
  while (!in.atEnd() && std::strcmp(in.valueString(), "ENDBLK") != 0) {
    DXF_entity* e = in.processEntity();
    if (e == nullptr) continue;
    if (owner != nullptr && std::strcmp(e->getType(), "DXF_INSERT") == 0)
      static_cast<DXF_INSERT*>(e)->setBlock(owner->getBlock(e->getName()));
    addEntity(e);
  }
  // Pass over ENDBLK's own pairs.
  in.skipToNextEntity();
}
