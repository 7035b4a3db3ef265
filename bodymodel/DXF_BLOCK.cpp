#include "DXF_BLOCK.h"

#include <cstring>

#include "DXF.h"
#include "DXF_INSERT.h"

void DXF_BLOCK::readFrom(FILE* /*unused*/) {
  // Header pairs up to the first code-0 pair.
  readNext();
  while (!atEnd && groupCode != 0) {
    if (!processEntry() && !takeCoordinate(10, basePoint) && groupCode == 70) flags = intValue();
    readNext();
  }
  // The entities of the definition, whatever their layer names.
  while (!atEnd && std::strcmp(valueString, "ENDBLK") != 0) {
    DXF_entity* e = processEntity();
    if (e == nullptr) continue;
    if (owner != nullptr && std::strcmp(e->getType(), "DXF_INSERT") == 0)
      static_cast<DXF_INSERT*>(e)->setBlock(owner->getBlock(e->getName()));
    addEntity(e);
  }
  // Pass over ENDBLK's own pairs.
  do {
    if (readNext() != 0) break;
  } while (groupCode != 0);
}
