// Fuzz target: the DXF body-model reader (sections, layers, blocks and every
// entity kind), then the model-side work of the first drawing (coordinate
// systems and mesh and face normals), which needs no OpenGL.
#include "DXF.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DXF_BLOCK.h"
#include "DXF_POLYLINE.h"
#include "DXF_VERTEX.h"
#include "DXF_layer.h"
#include "trackFuzzSupport.h"

namespace {

// What a drawing of each entity computes and reads from its data.
void touch(DXF_entity_Collection* c) {
  for (DXF_entity_Collection::EntityNode* n = c->head; n != nullptr; n = n->next) {
    DXF_entity* e = n->entity;
    e->makeOcsMatrix();
    if (std::strcmp(e->getType(), "DXF_POLYLINE") != 0) continue;
    auto* p = static_cast<DXF_POLYLINE*>(e);
    volatile float sink = 0.0f;
    if (p->flags & DXF_POLYLINE::kPolygonMesh) {
      if (p->meshNormals() != nullptr)
        for (int j = 0; j < p->meshM; ++j)
          for (int k = 0; k < p->meshN; ++k) sink = sink + p->meshPoint(j, k)[2];
    } else if (p->flags & DXF_POLYLINE::kPolyfaceMesh) {
      p->faceNormals();
      for (int f = 0; f < p->faceCount(); ++f) {
        if (!p->faceUsable(f)) continue;
        const DXF_VERTEX* face = p->getVertex(p->getFirstFace() + f);
        for (int k = 0; k < 4; ++k)
          if (face->getIndex(k) > 0) sink = sink + p->facePoint(f, k)[0];
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = writeFuzzInput("dxf", data, size);
  DXF* model = new DXF();
  model->readFrom(name);
  for (DXF::LayerNode* n = model->layerList; n != nullptr; n = n->next) touch(n->layer);
  for (DXF::BlockNode* n = model->blockList; n != nullptr; n = n->next) touch(n->block);
  model->getMaxExtent();
  delete model;  // the program keeps its one model; a fuzz run reads thousands
  return 0;
}
