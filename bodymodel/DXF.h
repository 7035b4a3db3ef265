// The animal's body model, read from one ASCII DXF file.
//
// Made by the start-up with the file of the configured animal kind; drawn by
// the scene (drawDxfModel, scene/DXFDraw.h) at the cursor in the current
// OpenGL model-view frame, with the coordinates of the file (no unit
// conversion). The model holds its layers
// (each with its entities) and its block definitions; an entity of the
// ENTITIES section goes to the layer it names, or to the default layer when it
// names none. Nothing is released while the program runs (the destructor,
// which frees the whole model, serves tests and fuzz targets).
#pragma once

#include "DXF_reader.h"

class DXF_BLOCK;
class DXF_layer;

class DXF {
 public:
  struct BlockNode {
    DXF_BLOCK* block = nullptr;
    BlockNode* next = nullptr;
  };
  struct LayerNode {
    DXF_layer* layer = nullptr;
    LayerNode* next = nullptr;
  };

  // Empty model: no blocks, one layer list node holding defaultLayer.
  DXF();
  ~DXF();
  DXF(const DXF&) = delete;
  DXF& operator=(const DXF&) = delete;

  // Reads the whole file: 1 when it cannot be opened (*reason, when given,
  // then says why) or is a binary DXF file (refused with a message), else 0.
  // A truncated file gives the model read so far.
  int readFrom(const char* path, const char** reason = nullptr);
  // Entities on the layers, the ones that are drawn directly.
  int layerEntityCount() const;
  // The first block of blockList named exactly name, else null.
  DXF_BLOCK* getBlock(const char* name);

  void setColor(float r, float g, float b) {
    modelRed = r;
    modelGreen = g;
    modelBlue = b;
  }
  void dontUseColor() { useColor = 0; }
  // Largest of the extents' maxima and negated minima, file units.
  float getMaxExtent() const;
  // Layer at layerCursor, moving the cursor on; null at the end.
  DXF_layer* GetNextLayer();

  BlockNode* blockList = nullptr;  // newest first
  LayerNode* layerList = nullptr;  // defaultLayer first, then in table order
  LayerNode* layerCursor = nullptr;
  float modelRed = 1.0f, modelGreen = 1.0f, modelBlue = 1.0f;  // not applied
  int useColor = 1;
  DXF_layer* defaultLayer = nullptr;  // name "null": entities naming no layer
  // Drawing extents from $EXTMIN / $EXTMAX, file units.
  double extMaxY = 0.0, extMaxX = 0.0, extMinY = 0.0, extMinX = 0.0, extMaxZ = 0.0, extMinZ = 0.0;
  // Header variables $ANGBASE (degrees) and $ANGDIR (1 clockwise); stored only.
  float angbase = 0.0f;
  int clockwise = 0;

 private:
  // The sections, each read from in up to its ENDSEC pair.
  void processHeader(DXF_reader& in);
  void processClasses(DXF_reader& in);
  void processTables(DXF_reader& in);
  void processBlocks(DXF_reader& in);
  void processEntities(DXF_reader& in);
  void readExtent(DXF_reader& in, double& x, double& y, double& z);
  void addLayer(DXF_layer* layer);
  void addBlock(DXF_BLOCK* block);
};
