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
// origin at mid-body (Axes::Manatee writes the same body in the axes of the
// manatee drawing instead). Sections HEADER, TABLES (LAYER, BLOCK_RECORD),
// BLOCKS, ENTITIES, then EOF.
//
// The proportions are fractions of the length; their defaults are a
// humpback's (long flippers, small dorsal fin, wide flukes).
#pragma once

class DxfModelWriter {
 public:
  // The axes the file is written in. Animal: x to the right, y forward, z
  // up. Manatee: x to the left, y up, z forward; the scene turns a manatee's
  // drawing from these axes into the animal's.
  enum class Axes { Animal, Manatee };

  float length = 12.0f;      // body length, m
  double width = 0.16;       // largest body width / length
  double height = 0.13;      // largest body height / length
  double flipper = 0.28;     // reach of a flipper beyond the body side / length
  double dorsal = 0.05;      // dorsal fin height above the back / length; 0: no dorsal fin
  double dorsalAt = 0.3;     // place of the dorsal fin, 0 tail stock ... 1 rostrum
  double flukeSpan = 0.32;   // fluke tip to tip / length
  double flukeNotch = 0.05;  // middle of the flukes' trailing edge behind the tail stock /
                             // length (the tips lie 0.08 behind it; more: a rounded paddle)
  Axes axes = Axes::Animal;
  int rings = 14;        // mesh rows along the body (at least 3)
  int sides = 12;        // mesh columns around the body (at least 3)
  bool crlf = false;     // end lines with "\r\n" instead of "\n"

  // Writes the model; false when the file cannot be written.
  bool write(const char* path) const;
};
