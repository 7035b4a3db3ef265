#include "DXF.h"

#include <cstdio>
#include <cstring>

#include "DXF_BLOCK.h"
#include "DXF_INSERT.h"
#include "DXF_layer.h"
#include "InputFile.h"
#include "NumberText.h"

namespace {

// First bytes of a binary DXF file.
constexpr char kBinarySentinel[] = "AutoCAD Binary DXF";

}  // namespace

DXF::DXF() : defaultLayer(new DXF_layer()) {
  layerList = new LayerNode;
  layerList->layer = defaultLayer;
}

DXF::~DXF() {
  while (layerList != nullptr) {
    LayerNode* node = layerList;
    layerList = node->next;
    delete node->layer;  // defaultLayer is the first node's
    delete node;
  }
  while (blockList != nullptr) {
    BlockNode* node = blockList;
    blockList = node->next;
    delete node->block;
    delete node;
  }
}

int DXF::readFrom(const char* path, const char** reason) {
  FILE* f = openInput(path, "rb", reason);
  if (f == nullptr) return 1;
  char head[sizeof kBinarySentinel - 1];
  if (std::fread(head, 1, sizeof head, f) == sizeof head &&
      std::memcmp(head, kBinarySentinel, sizeof head) == 0) {
    std::fprintf(stderr, "Binary DXF not supported: %s\n", shownText(path).c_str());
    std::fclose(f);
    return 1;
  }
  std::rewind(f);
  skipByteOrderMark(f);  // written by some editors before the first group code
  dxf = f;
  atEnd = 0;
  lineNumber = 0;
  badValues = BadValueTally();
  droppedEntities = 0;
  while (readNext() == 0) {
    if (!isPair(0, "SECTION")) continue;
    if (readNext() != 0 || groupCode != 2) continue;
    if (std::strcmp(valueString, "HEADER") == 0)
      processHeader();
    else if (std::strcmp(valueString, "CLASSES") == 0)
      processClasses();
    else if (std::strcmp(valueString, "TABLES") == 0)
      processTables();
    else if (std::strcmp(valueString, "BLOCKS") == 0)
      processBlocks();
    else if (std::strcmp(valueString, "ENTITIES") == 0)
      processEntities();
    else
      readNext();  // other sections (OBJECTS, THUMBNAILIMAGE ...): passed over pair by pair
  }
  std::fclose(f);
  dxf = nullptr;
  if (badValues.count() > 0) {
    // Values outside entities (header variables, block base points) are
    // only left unstored; the entities holding one are dropped.
    char action[64];
    if (droppedEntities > 0)
      std::snprintf(action, sizeof action, "%d entit%s dropped", droppedEntities,
                    droppedEntities == 1 ? "y" : "ies");
    else
      std::snprintf(action, sizeof action, "none is stored");
    badValues.report(stderr, path, action);
  }
  return 0;
}

int DXF::layerEntityCount() const {
  int n = 0;
  for (const LayerNode* node = layerList; node != nullptr; node = node->next)
    if (node->layer != nullptr) n += node->layer->EntityCount();
  return n;
}

// Coordinates of $EXTMIN or $EXTMAX, up to the next header variable; also
// stops at a code-0 pair so that a last variable does not run past ENDSEC.
void DXF::readExtent(double& x, double& y, double& z) {
  readNext();
  while (!atEnd && groupCode != 9 && groupCode != 0) {
    if (groupCode == 10)
      doubleValue(x);
    else if (groupCode == 20)
      doubleValue(y);
    else if (groupCode == 30)
      doubleValue(z);
    readNext();
  }
}

void DXF::processHeader() {
  while (!atEnd && !isPair(0, "ENDSEC")) {
    if (isPair(9, "$EXTMIN")) {
      readExtent(extMinX, extMinY, extMinZ);
    } else if (isPair(9, "$EXTMAX")) {
      readExtent(extMaxX, extMaxY, extMaxZ);
    } else if (isPair(9, "$ANGBASE")) {
      readNext();
      floatValue(angbase);
      readNext();
    } else if (isPair(9, "$ANGDIR")) {
      readNext();
      clockwise = intValue();
      readNext();
    } else {
      readNext();
    }
  }
}

void DXF::processClasses() {
  while (!atEnd && !isPair(0, "ENDSEC")) readNext();
}

void DXF::addLayer(DXF_layer* layer) {
  LayerNode* node = new LayerNode;
  node->layer = layer;
  LayerNode* last = layerList;
  while (last->next != nullptr) last = last->next;
  last->next = node;
}

void DXF::processTables() {
  while (!atEnd && !isPair(0, "ENDSEC")) {
    if (!isPair(0, "TABLE")) {
      readNext();
      continue;
    }
    readNext();
    if (groupCode != 2) continue;
    if (std::strcmp(valueString, "LAYER") == 0) {
      // The table's own header entries, then one record per layer.
      do {
        if (readNext() != 0) break;
      } while (groupCode != 0);
      while (!atEnd && std::strcmp(valueString, "LAYER") == 0) {
        readNext();
        DXF_layer* layer = new DXF_layer();
        layer->readFrom(nullptr);
        addLayer(layer);
      }
    } else if (std::strcmp(valueString, "BLOCK_RECORD") == 0) {
      // The table-name pair itself makes a first block (named "null").
      while (!atEnd && std::strcmp(valueString, "BLOCK_RECORD") == 0) {
        readNext();
        DXF_BLOCK* block = new DXF_BLOCK();
        while (!atEnd && groupCode != 0) {
          block->processEntry();
          readNext();
        }
        BlockNode* node = new BlockNode;
        node->block = block;
        node->next = blockList;
        blockList = node;
      }
    } else {
      readNext();
    }
  }
}

void DXF::processBlocks() {
  while (!atEnd && !isPair(0, "ENDSEC")) {
    if (!isPair(0, "BLOCK")) {
      readNext();
      continue;
    }
    while (!atEnd && std::strcmp(valueString, "BLOCK") == 0) {
      // The block's name, looked up before its definition is read. The
      // search stops at the end of the block's header.
      savePosition();
      bool named = false;
      while (readNext() == 0) {
        if (groupCode == 2) {
          named = true;
          break;
        }
        if (groupCode == 0) break;
      }
      DXF_BLOCK* block = named ? getBlock(valueString) : nullptr;
      if (block == nullptr) {
        // No block record of that name (a file without a BLOCK_RECORD table,
        // or a block without a name): the definition gets a block of its own.
        block = new DXF_BLOCK();
        BlockNode* node = new BlockNode;
        node->block = block;
        node->next = blockList;
        blockList = node;
      }
      block->setDXF(this);
      restorePosition();
      block->readFrom(nullptr);
    }
  }
}

void DXF::processEntities() {
  while (!atEnd && !isPair(0, "ENDSEC")) {
    if (groupCode != 0) {
      readNext();
      continue;
    }
    DXF_entity* e = processEntity();
    if (e == nullptr) continue;
    if (std::strcmp(e->getType(), "DXF_INSERT") == 0)
      static_cast<DXF_INSERT*>(e)->setBlock(getBlock(e->getName()));
    const char* layerName = e->getLayer();
    if (layerName == nullptr) {
      defaultLayer->addEntity(e);
      continue;
    }
    bool placed = false;
    for (LayerNode* n = layerList; n != nullptr && !placed; n = n->next) {
      if (std::strcmp(n->layer->getName(), layerName) == 0) {
        n->layer->addEntity(e);
        placed = true;
      }
    }
    // An entity on a layer missing from the LAYER table is not drawn.
    if (!placed) delete e;
  }
}

DXF_BLOCK* DXF::getBlock(const char* name) {
  if (name == nullptr) return nullptr;
  for (BlockNode* n = blockList; n != nullptr; n = n->next)
    if (std::strcmp(n->block->getName(), name) == 0) return n->block;
  return nullptr;
}

float DXF::getMaxExtent() const {
  double m = extMaxX;
  const double others[5] = {extMaxY, -extMinY, -extMinX, extMaxZ, -extMinZ};
  for (double v : others)
    if (v > m) m = v;
  return static_cast<float>(m);
}

DXF_layer* DXF::GetNextLayer() {
  if (layerCursor == nullptr) return nullptr;
  DXF_layer* layer = layerCursor->layer;
  layerCursor = layerCursor->next;
  return layer;
}
