// Base of the drawable DXF entities: the common group codes (handle, layer,
// name, colour, extrusion), the object coordinate system and, for a POLYLINE,
// its vertex records.
//
// Reading fills plain data and makes no OpenGL call. Each kind's paint hands
// the entity to the painter it is given (the display library's), which draws
// it.
#pragma once

#include "DXF_thing.h"

class DXF_VERTEX;
class DXF_painter;

class DXF_entity : public DXF_thing {
 public:
  DXF_entity() = default;
  DXF_entity(const DXF_entity&) = delete;
  DXF_entity& operator=(const DXF_entity&) = delete;
  // Releases what the entity owns: its vertex records and its matrix.
  ~DXF_entity() override;
  // Common codes after DXF_thing's: colour number 62, extrusion 210/220/230.
  int processEntry(DXF_reader& in) override;
  // Reads the entity's pairs from in and returns 0 with the next code-0 pair
  // current.
  virtual int readFrom(DXF_reader& in) = 0;
  virtual const char* getType() = 0;
  // Hands the entity to the painter's operation for its kind.
  virtual void paint(DXF_painter& painter) = 0;

  // The pair loop of the entity kinds: reads pairs up to the next code-0
  // pair, which stays current (at the end of the file the last pair read
  // does); a pair goes to processEntry first and, when not taken there, to
  // field(), which sets the kind's own field of the current code.
  template <class Field>
  void readPairs(DXF_reader& in, Field field) {
    while (in.readNext() == 0 && in.groupCode() != 0)
      if (!processEntry(in)) field();
  }

  // The object coordinate system as a column-major 4 x 4 matrix, made at the
  // first call; null when extrusion z >= 1 (the coordinates are world ones).
  const float* makeOcsMatrix();
  // out := (a x b) / |a x b|, single precision; (0, 0, 1) when a x b is zero.
  static void scaledCross(const float a[3], const float b[3], float out[3]);

  void addVertex(DXF_VERTEX* v);
  DXF_VERTEX* getVertex(int i);  // null outside 0 ... vertexCount - 1
  int getFirstFace() const { return firstFace; }
  int getVertexCount() const { return vertexCount; }
  // Reads the VERTEX records that follow a POLYLINE header, and SEQEND.
  void processVerticies(DXF_reader& in);

  float r = 0.4f, g = 0.4f, b = 0.4f;       // entity colour, fractions (code 62)
  int hasColor = 0;                         // 1 once a colour was read
  float extrusion[3] = {0.0f, 0.0f, 1.0f};  // z axis of the entity's own frame
  int firstFace = 0;                        // polyface mesh: position of the first face record
  DXF_VERTEX** vertices = nullptr;          // POLYLINE vertex records, reading order
  int vertexCount = 0;
  int vertexCapacity = 0;      // 10 at the first vertex, doubled when full
  float* ocsMatrix = nullptr;  // float[16], made on first use
};
