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
  DXF_reader in(f);
  while (in.readNext() == 0) {
    if (!in.isPair(0, "SECTION")) continue;
    if (in.readNext() != 0 || in.groupCode() != 2) continue;
    const char* section = in.valueString();
    if (std::strcmp(section, "HEADER") == 0)
      processHeader(in);
    else if (std::strcmp(section, "CLASSES") == 0)
      processClasses(in);
    else if (std::strcmp(section, "TABLES") == 0)
      processTables(in);
    else if (std::strcmp(section, "BLOCKS") == 0)
      processBlocks(in);
    else if (std::strcmp(section, "ENTITIES") == 0)
      processEntities(in);
    else
      in.readNext();  // other sections (OBJECTS, THUMBNAILIMAGE ...): passed over pair by pair
  }
  std::fclose(f);
  if (in.badValues().count() > 0) {
    // Values outside entities (header variables, block base points) are
    // only left unstored; the entities holding one are dropped.
    const int dropped = in.droppedEntities();
    char action[64];
    if (dropped > 0)
      std::snprintf(action, sizeof action, "%d entit%s dropped", dropped,
                    dropped == 1 ? "y" : "ies");
    else
      std::snprintf(action, sizeof action, "none is stored");
    in.badValues().report(stderr, path, action);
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
void DXF::readExtent(DXF_reader& in, double& x, double& y, double& z) {
  in.readNext();
  while (!in.atEnd() && in.groupCode() != 9 && in.groupCode() != 0) {
    if (in.groupCode() == 10)
      in.doubleValue(x);
    else if (in.groupCode() == 20)
      in.doubleValue(y);
    else if (in.groupCode() == 30)
      in.doubleValue(z);
    in.readNext();
  }
}

void DXF::processHeader(DXF_reader& in) {
  while (!in.atEnd() && !in.isPair(0, "ENDSEC")) {
    if (in.isPair(9, "$EXTMIN")) {
      readExtent(in, extMinX, extMinY, extMinZ);
    } else if (in.isPair(9, "$EXTMAX")) {
      readExtent(in, extMaxX, extMaxY, extMaxZ);
    } else if (in.isPair(9, "$ANGBASE")) {
      in.readNext();
      in.floatValue(angbase);
      in.readNext();
    } else if (in.isPair(9, "$ANGDIR")) {
      in.readNext();
      clockwise = in.intValue();
      in.readNext();
    } else {
      in.readNext();
    }
  }
}

void DXF::processClasses(DXF_reader& in) {
  while (!in.atEnd() && !in.isPair(0, "ENDSEC")) in.readNext();
}

void DXF::addLayer(DXF_layer* layer) {
  LayerNode* node = new LayerNode;
  node->layer = layer;
  LayerNode* last = layerList;
  while (last->next != nullptr) last = last->next;
  last->next = node;
}

void DXF::addBlock(DXF_BLOCK* block) {
  BlockNode* node = new BlockNode;
  node->block = block;
  node->next = blockList;
  blockList = node;
}

void DXF::processTables(DXF_reader& in) {
  while (!in.atEnd() && !in.isPair(0, "ENDSEC")) {
    if (!in.isPair(0, "TABLE")) {
      in.readNext();
      continue;
    }
    in.readNext();
    if (in.groupCode() != 2) continue;
    if (std::strcmp(in.valueString(), "LAYER") == 0) {
      // The table's own header entries, then one record per layer.
      in.skipToNextEntity();
      while (!in.atEnd() && std::strcmp(in.valueString(), "LAYER") == 0) {
        in.readNext();
        DXF_layer* layer = new DXF_layer();
        layer->readFrom(in);
        addLayer(layer);
      }
    } else if (std::strcmp(in.valueString(), "BLOCK_RECORD") == 0) {
      // The table-name pair itself makes a first block (named "null").
      while (!in.atEnd() && std::strcmp(in.valueString(), "BLOCK_RECORD") == 0) {
        in.readNext();
        DXF_BLOCK* block = new DXF_BLOCK();
        while (!in.atEnd() && in.groupCode() != 0) {
          block->processEntry(in);
          in.readNext();
        }
        addBlock(block);
      }
    } else {
      in.readNext();
    }
  }
}

void DXF::processBlocks(DXF_reader& in) {
  while (!in.atEnd() && !in.isPair(0, "ENDSEC")) {
    if (!in.isPair(0, "BLOCK")) {
      in.readNext();
      continue;
    }
    while (!in.atEnd() && std::strcmp(in.valueString(), "BLOCK") == 0) {
      // The block's name, looked up before its definition is read. The
      // search stops at the end of the block's header.
      in.savePosition();
      bool named = false;
      while (in.readNext() == 0) {
        if (in.groupCode() == 2) {
          named = true;
          break;
        }
        if (in.groupCode() == 0) break;
      }
      DXF_BLOCK* block = named ? getBlock(in.valueString()) : nullptr;
      if (block == nullptr) {
        // No block record of that name (a file without a BLOCK_RECORD table,
        // or a block without a name): the definition gets a block of its own.
        block = new DXF_BLOCK();
        addBlock(block);
      }
      block->setDXF(this);
      in.restorePosition();
      block->readFrom(in);
    }
  }
}

void DXF::processEntities(DXF_reader& in) {
  while (!in.atEnd() && !in.isPair(0, "ENDSEC")) {
    if (in.groupCode() != 0) {
      in.readNext();
      continue;
    }
    DXF_entity* e = in.processEntity();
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
