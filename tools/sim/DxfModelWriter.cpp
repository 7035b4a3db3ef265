#include "DxfModelWriter.h"

#include <cmath>
#include <cstdio>

#include "SafeFile.h"
#include "constants.h"

namespace {

class PairOut {
 public:
  PairOut(FILE* f, bool crlf) : f_(f), eol_(crlf ? "\r\n" : "\n") {}
  void text(int code, const char* value) { std::fprintf(f_, "%3d%s%s%s", code, eol_, value, eol_); }
  void num(int code, double value) { std::fprintf(f_, "%3d%s%.6g%s", code, eol_, value, eol_); }
  void integer(int code, int value) { std::fprintf(f_, "%3d%s%6d%s", code, eol_, value, eol_); }
  void point(int code, double x, double y, double z) {
    num(code, x);
    num(code + 10, y);
    num(code + 20, z);
  }

 private:
  FILE* f_;
  const char* eol_;
};

// The body's measures for a length L, m: +y forward (rostrum at y = L / 2),
// +z dorsal, +x to the right, origin at mid-body.
struct BodyShape {
  explicit BodyShape(double length)
      : L(length), halfL(0.5 * L), width(0.16 * L), height(0.13 * L) {}

  // Half width and half height of the body at fraction t (0 tail, 1 rostrum).
  void halfSize(double t, double& hw, double& hh) const {
    const double s = std::pow(std::sin(kPi * (0.04 + 0.92 * t)), 0.7) * (0.6 + 0.4 * t);
    hw = 0.5 * width * s;
    hh = 0.5 * height * s;
  }

  const double L;       // m
  const double halfL;   // m
  const double width;   // largest body width, m
  const double height;  // largest body height, m
};

void writeHeader(PairOut& o, const BodyShape& b) {
  o.text(999, "whale-like body model");
  o.text(0, "SECTION");
  o.text(2, "HEADER");
  o.text(9, "$ACADVER");
  o.text(1, "AC1009");
  o.text(9, "$EXTMIN");
  o.point(10, -0.5 * b.width, -b.halfL, -0.5 * b.height);
  o.text(9, "$EXTMAX");
  o.point(10, 0.5 * b.width, b.halfL, 0.5 * b.height + 0.1 * b.L);
  o.text(9, "$ANGBASE");
  o.num(50, 0.0);
  o.text(9, "$ANGDIR");
  o.integer(70, 0);
  o.text(0, "ENDSEC");
}

// Layers BODY, FINS and DETAIL, and the record of block EYE.
void writeTables(PairOut& o) {
  o.text(0, "SECTION");
  o.text(2, "TABLES");
  o.text(0, "TABLE");
  o.text(2, "LAYER");
  o.integer(70, 3);
  const struct {
    const char* name;
    int colour;
  } layers[3] = {{"BODY", 8}, {"FINS", 5}, {"DETAIL", 7}};
  for (const auto& l : layers) {
    o.text(0, "LAYER");
    o.text(2, l.name);
    o.integer(70, 0);
    o.integer(62, l.colour);
    o.text(6, "CONTINUOUS");
  }
  o.text(0, "ENDTAB");
  o.text(0, "TABLE");
  o.text(2, "BLOCK_RECORD");
  o.integer(70, 1);
  o.text(0, "BLOCK_RECORD");
  o.text(2, "EYE");
  o.text(0, "ENDTAB");
  o.text(0, "ENDSEC");
}

// Block EYE: a circle in its own x-y plane.
void writeBlocks(PairOut& o, const BodyShape& b) {
  const double eyeRadius = 0.012 * b.L;  // m
  o.text(0, "SECTION");
  o.text(2, "BLOCKS");
  o.text(0, "BLOCK");
  o.text(8, "0");
  o.text(2, "EYE");
  o.integer(70, 0);
  o.point(10, 0.0, 0.0, 0.0);
  o.text(0, "ARC");
  o.text(8, "0");
  o.point(10, 0.0, 0.0, 0.0);
  o.num(40, eyeRadius);
  o.num(50, 0.0);
  o.num(51, 360.0);
  o.text(0, "ENDBLK");
  o.text(8, "0");
  o.text(0, "ENDSEC");
}

// Body: polygon mesh, row j a cross-section at y, column k an angle around
// the body (k = 0 at the top, turning towards +x).
void writeBodyMesh(PairOut& o, const BodyShape& b, int rings, int sides) {
  o.text(0, "POLYLINE");
  o.text(8, "BODY");
  o.integer(66, 1);
  o.point(10, 0.0, 0.0, 0.0);
  o.integer(70, 16 + 32);
  o.integer(71, rings);
  o.integer(72, sides);
  for (int j = 0; j < rings; ++j) {
    const double t = static_cast<double>(j) / (rings - 1);
    double hw, hh;
    b.halfSize(t, hw, hh);
    const double y = -b.halfL + t * b.L;
    for (int k = 0; k < sides; ++k) {
      const double a = 2.0 * kPi * k / sides;
      o.text(0, "VERTEX");
      o.text(8, "BODY");
      o.point(10, hw * std::sin(a), y, hh * std::cos(a));
      o.integer(70, 64);
    }
  }
  o.text(0, "SEQEND");
  o.text(8, "BODY");
}

// Flippers and dorsal fin: triangles as 3DFACEs (corner 4 = corner 3).
void writeFins(PairOut& o, const BodyShape& b) {
  const double L = b.L;
  double hwF, hhF;
  b.halfSize(0.68, hwF, hhF);
  const double yF = -b.halfL + 0.68 * L;  // flipper root, m
  const double zF = -0.4 * hhF;
  for (int side = -1; side <= 1; side += 2) {
    o.text(0, "3DFACE");
    o.text(8, "FINS");
    o.point(10, side * hwF * 0.9, yF + 0.04 * L, zF);
    o.point(11, side * (hwF + 0.28 * L), yF - 0.10 * L, zF - 0.06 * L);
    o.point(12, side * hwF * 0.9, yF - 0.06 * L, zF);
    o.point(13, side * hwF * 0.9, yF - 0.06 * L, zF);
  }
  double hwD, hhD;
  b.halfSize(0.3, hwD, hhD);
  const double yD = -b.halfL + 0.3 * L;  // dorsal fin, m
  o.text(0, "3DFACE");
  o.text(8, "FINS");
  o.point(10, 0.0, yD + 0.05 * L, hhD * 0.95);
  o.point(11, 0.0, yD - 0.03 * L, hhD + 0.05 * L);
  o.point(12, 0.0, yD - 0.05 * L, hhD * 0.95);
  o.point(13, 0.0, yD - 0.05 * L, hhD * 0.95);
}

// Flukes: polyface mesh of 5 vertex records and 2 face records.
void writeFlukes(PairOut& o, const BodyShape& b) {
  const double L = b.L;
  const double yT = -b.halfL;  // tail stock, m
  const double fluke[5][3] = {{0.0, yT + 0.02 * L, 0.0},
                              {0.16 * L, yT - 0.08 * L, 0.0},
                              {0.03 * L, yT - 0.05 * L, 0.0},
                              {-0.03 * L, yT - 0.05 * L, 0.0},
                              {-0.16 * L, yT - 0.08 * L, 0.0}};
  o.text(0, "POLYLINE");
  o.text(8, "FINS");
  o.integer(66, 1);
  o.point(10, 0.0, 0.0, 0.0);
  o.integer(70, 64);
  o.integer(71, 5);
  o.integer(72, 2);
  for (const auto& p : fluke) {
    o.text(0, "VERTEX");
    o.text(8, "FINS");
    o.point(10, p[0], p[1], p[2]);
    o.integer(70, 128 + 64);
  }
  const int faces[2][4] = {{1, 2, 3, 0}, {1, 3, -4, 5}};
  for (const auto& fc : faces) {
    o.text(0, "VERTEX");
    o.text(8, "FINS");
    o.point(10, 0.0, 0.0, 0.0);
    o.integer(70, 128);
    for (int k = 0; k < 4; ++k)
      if (fc[k] != 0) o.integer(71 + k, fc[k]);
  }
  o.text(0, "SEQEND");
  o.text(8, "FINS");
}

// Head details: mouth line, lips, blowhole and the two eyes.
void writeHeadDetails(PairOut& o, const BodyShape& b) {
  const double L = b.L;
  const double halfL = b.halfL;
  double hwH, hhH;
  b.halfSize(0.9, hwH, hhH);
  const double yH = -halfL + 0.9 * L;  // head, m
  o.text(0, "LINE");
  o.text(8, "DETAIL");
  o.point(10, 0.0, halfL, -0.2 * hhH);
  o.point(11, hwH, yH - 0.05 * L, -0.3 * hhH);
  o.text(0, "LWPOLYLINE");
  o.text(8, "DETAIL");
  o.integer(90, 3);
  o.integer(70, 0);
  o.num(38, -0.3 * hhH);
  o.num(10, -hwH);
  o.num(20, yH - 0.05 * L);
  o.num(10, 0.0);
  o.num(20, halfL);
  o.num(10, hwH);
  o.num(20, yH - 0.05 * L);
  o.text(0, "ARC");
  o.text(8, "DETAIL");
  o.point(10, 0.0, yH - 0.12 * L, hhH * 1.02);
  o.num(40, 0.015 * L);
  o.num(50, 200.0);
  o.num(51, 340.0);
  // Eyes: the block's circle turned into the y-z plane on each side of the head.
  for (int side = -1; side <= 1; side += 2) {
    o.text(0, "INSERT");
    o.text(8, "DETAIL");
    o.text(2, "EYE");
    // Insertion point in the insertion's own frame. For the extrusion
    // N = (side, 0, 0) the DXF arbitrary-axis rule gives Ax = (0, side, 0) and
    // Ay = (0, 0, 1), so the frame's coordinates of a world point P are
    // (P . Ax, P . Ay, P . N).
    const double eye[3] = {side * hwH * 0.97, yH, 0.15 * hhH};  // world, m
    o.point(10, side * eye[1], eye[2], side * eye[0]);
    o.point(210, side, 0.0, 0.0);
  }
}

}  // namespace

bool DxfModelWriter::write(const char* path) const {
  if (rings < 3 || sides < 3 || !(length > 0.0f)) return false;
  SafeFile file(path);
  PairOut o(file.stream(), crlf);
  const BodyShape body(length);
  writeHeader(o, body);
  writeTables(o);
  writeBlocks(o, body);
  o.text(0, "SECTION");
  o.text(2, "ENTITIES");
  writeBodyMesh(o, body, rings, sides);
  writeFins(o, body);
  writeFlukes(o, body);
  writeHeadDetails(o, body);
  o.text(0, "ENDSEC");
  o.text(0, "EOF");
  return file.commit();
}
