// Small DXF texts for the reader tests, and walks over a read model.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "DXF.h"
#include "DXF_BLOCK.h"
#include "DXF_entity.h"
#include "DXF_layer.h"

// Pairs as "code\nvalue\n" lines.
inline std::string dxfPairs(std::initializer_list<std::pair<int, const char*>> pairs) {
  std::string s;
  for (const auto& p : pairs) s += std::to_string(p.first) + "\n" + p.second + "\n";
  return s;
}

inline std::string dxfSection(const char* name, const std::string& body) {
  return dxfPairs({{0, "SECTION"}, {2, name}}) + body + dxfPairs({{0, "ENDSEC"}});
}

// A LAYER table with the given (name, colour number) records.
inline std::string dxfLayerTable(std::initializer_list<std::pair<const char*, int>> layers) {
  std::string s = dxfPairs({{0, "TABLE"}, {2, "LAYER"}, {70, "1"}});
  for (const auto& l : layers)
    s += dxfPairs({{0, "LAYER"}, {2, l.first}, {70, "0"}}) + "62\n" + std::to_string(l.second) +
         "\n" + dxfPairs({{6, "CONTINUOUS"}});
  return s + dxfPairs({{0, "ENDTAB"}});
}

inline DXF_layer* findLayer(DXF& m, const char* name) {
  for (DXF::LayerNode* n = m.layerList; n != nullptr; n = n->next)
    if (std::strcmp(n->layer->getName(), name) == 0) return n->layer;
  return nullptr;
}

inline int layerCount(const DXF& m) {
  int n = 0;
  for (const DXF::LayerNode* p = m.layerList; p != nullptr; p = p->next) ++n;
  return n;
}

inline int blockCount(const DXF& m) {
  int n = 0;
  for (const DXF::BlockNode* p = m.blockList; p != nullptr; p = p->next) ++n;
  return n;
}

// The i-th entity of a collection (null past the end).
inline DXF_entity* entityAt(DXF_entity_Collection* c, int i) {
  DXF_entity_Collection::EntityNode* n = c->head;
  while (n != nullptr && i-- > 0) n = n->next;
  return n != nullptr ? n->entity : nullptr;
}

// Entities of one getType text kept on all layers (and, with blocks, in all
// block definitions).
inline int countKind(DXF& m, const char* type, bool withBlocks = false) {
  int count = 0;
  auto walk = [&](DXF_entity_Collection* c) {
    for (DXF_entity_Collection::EntityNode* n = c->head; n != nullptr; n = n->next)
      if (std::strcmp(n->entity->getType(), type) == 0) ++count;
  };
  for (DXF::LayerNode* n = m.layerList; n != nullptr; n = n->next) walk(n->layer);
  if (withBlocks)
    for (DXF::BlockNode* n = m.blockList; n != nullptr; n = n->next) walk(n->block);
  return count;
}
