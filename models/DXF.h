// The animal's body model, read from one ASCII DXF file.
//
// Made by the start-up with the file of the configured animal kind; drawn by
// the scene at the cursor in the current OpenGL model-view frame. The reader
// (layers, blocks, entities) comes with the body models; until then a model
// stays empty and draws nothing.
#pragma once

class DXF {
 public:
  DXF() = default;
  DXF(const DXF&) = delete;
  DXF& operator=(const DXF&) = delete;

  // Reads the whole file; 1 when it cannot be opened, else 0.
  int readFrom(const char* path);
  // Draws every layer in the current model-view frame (display library).
  void Draw();
};
