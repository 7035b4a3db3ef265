// Writes a simple whale-like body model as an ASCII DXF file, with every
// entity kind the model reader draws:
// - layer BODY: the body as a polygon mesh (POLYLINE, flags 16 + 32: closed
//   around the body), `rings` cross-sections from tail to rostrum by `sides`
//   points around each;
// - layer FINS: the two flippers and the dorsal fin as 3DFACEs (triangles
//   written with the fourth corner equal to the third) and the flukes as a
//   polyface mesh (POLYLINE, flags 64: a triangle face and a quad face with an
//   invisible edge);
// - layer DETAIL: the mouth line as a LINE, the lips as an open LWPOLYLINE,
//   the blowhole as an ARC, and the eyes as two INSERTs of block EYE (one ARC
//   circle) turned to the sides of the head by their extrusion.
// Metres; +y forward (rostrum at y = length / 2), +z dorsal, +x to the right;
// origin at mid-body. Sections HEADER, TABLES (LAYER, BLOCK_RECORD), BLOCKS,
// ENTITIES, then EOF.
#pragma once

class DxfModelWriter {
 public:
  float length = 12.0f;  // body length, m
  int rings = 14;        // mesh rows along the body (at least 3)
  int sides = 12;        // mesh columns around the body (at least 3)
  bool crlf = false;     // end lines with "\r\n" instead of "\n"

  // Writes the model; false when the file cannot be written.
  bool write(const char* path) const;
};
