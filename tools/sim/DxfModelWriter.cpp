#include "DxfModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SafeFile.h"
#include "constants.h"

namespace {

struct Vec3 {
  double x, y, z;
};

double dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The file's axes for a point or direction of the animal's (x right, y
// forward, z up).
struct Frame {
  bool manatee = false;  // x to the left, y up, z forward
  bool turned() const { return manatee; }
  Vec3 map(const Vec3& v) const {
    if (!manatee) return v;
    return {-v.x + 0.0, v.z, v.y};  // + 0.0: no "-0" in the file
  }
};

// The entity frame (object coordinate system) of extrusion n, by the DXF
// arbitrary-axis rule.
struct EntityAxes {
  explicit EntityAxes(const Vec3& normal) : n(normal) {
    const Vec3 w = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? Vec3{0, 1, 0}
                                                                          : Vec3{0, 0, 1};
    ax = cross(w, n);
    const double len = std::sqrt(dot(ax, ax));
    ax = {ax.x / len, ax.y / len, ax.z / len};
    ay = cross(n, ax);
  }
  Vec3 local(const Vec3& p) const { return {dot(p, ax), dot(p, ay), dot(p, n)}; }
  // Angle, degrees, of direction d in the entity's x-y plane.
  double angle(const Vec3& d) const {
    const double a = std::atan2(dot(d, ay), dot(d, ax)) * 180.0 / kPi;
    return a < 0.0 ? a + 360.0 : a;
  }
  Vec3 n, ax, ay;
};

class PairOut {
 public:
  PairOut(FILE* f, bool crlf, const Frame& frame) : f_(f), eol_(crlf ? "\r\n" : "\n"), frame_(frame) {}
  void text(int code, const char* value) { std::fprintf(f_, "%3d%s%s%s", code, eol_, value, eol_); }
  void num(int code, double value) { std::fprintf(f_, "%3d%s%.6g%s", code, eol_, value, eol_); }
  void integer(int code, int value) { std::fprintf(f_, "%3d%s%6d%s", code, eol_, value, eol_); }
  // A point as it is given (entity-frame and block coordinates).
  void point(int code, double x, double y, double z) {
    num(code, x);
    num(code + 10, y);
    num(code + 20, z);
  }
  void point(int code, const Vec3& p) { point(code, p.x, p.y, p.z); }
  // A point of the animal's, in the file's axes.
  void world(int code, double x, double y, double z) { point(code, frame_.map({x, y, z})); }
  const Frame& frame() const { return frame_; }

 private:
  FILE* f_;
  const char* eol_;
  const Frame& frame_;
};

// The body's measures: +y forward (rostrum at y = L / 2), +z dorsal, +x to
// the right, origin at mid-body.
struct BodyShape {
  explicit BodyShape(const DxfModelWriter& w)
      : L(w.length), halfL(0.5 * L), width(w.width * L), height(w.height * L), writer(w) {}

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
  const DxfModelWriter& writer;
};

void writeHeader(PairOut& o, const BodyShape& b) {
  const Vec3 a = o.frame().map({-0.5 * b.width, -b.halfL, -0.5 * b.height});
  const Vec3 c = o.frame().map({0.5 * b.width, b.halfL, 0.5 * b.height + 0.1 * b.L});
  o.text(999, "whale-like body model");
  o.text(0, "SECTION");
  o.text(2, "HEADER");
  o.text(9, "$ACADVER");
  o.text(1, "AC1009");
  o.text(9, "$EXTMIN");
  o.point(10, std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z));
  o.text(9, "$EXTMAX");
  o.point(10, std::max(a.x, c.x), std::max(a.y, c.y), std::max(a.z, c.z));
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
      o.world(10, hw * std::sin(a), y, hh * std::cos(a));
      o.integer(70, 64);
    }
  }
  o.text(0, "SEQEND");
  o.text(8, "BODY");
}

// Flippers and dorsal fin: triangles as 3DFACEs (corner 4 = corner 3).
void writeFins(PairOut& o, const BodyShape& b) {
  const double L = b.L;
  // The humpback's flipper (reach 0.28) has a root chord of 0.10, from 0.04
  // ahead of the root to 0.06 behind it, and its tip 0.10 behind and 0.06
  // below the root; other flippers in proportion, their chord at least 0.04.
  const double reach = b.writer.flipper;  // / L
  const double s = reach / 0.28;
  const double c = std::max(0.4, s);
  double hwF, hhF;
  b.halfSize(0.68, hwF, hhF);
  const double yF = -b.halfL + 0.68 * L;  // flipper root, m
  const double zF = -0.4 * hhF;
  for (int side = -1; side <= 1; side += 2) {
    o.text(0, "3DFACE");
    o.text(8, "FINS");
    o.world(10, side * hwF * 0.9, yF + 0.04 * c * L, zF);
    o.world(11, side * (hwF + reach * L), yF - 0.10 * s * L, zF - 0.06 * s * L);
    o.world(12, side * hwF * 0.9, yF - 0.06 * c * L, zF);
    o.world(13, side * hwF * 0.9, yF - 0.06 * c * L, zF);
  }
  if (!(b.writer.dorsal > 0.0)) return;
  const double at = b.writer.dorsalAt;
  double hwD, hhD;
  b.halfSize(at, hwD, hhD);
  const double yD = -b.halfL + at * L;  // dorsal fin, m
  o.text(0, "3DFACE");
  o.text(8, "FINS");
  o.world(10, 0.0, yD + 0.05 * L, hhD * 0.95);
  o.world(11, 0.0, yD - 0.03 * L, hhD + b.writer.dorsal * L);
  o.world(12, 0.0, yD - 0.05 * L, hhD * 0.95);
  o.world(13, 0.0, yD - 0.05 * L, hhD * 0.95);
}

// Flukes: polyface mesh of 5 vertex records and 2 face records.
void writeFlukes(PairOut& o, const BodyShape& b) {
  const double L = b.L;
  const double yT = -b.halfL;  // tail stock, m
  const double tip = 0.5 * b.writer.flukeSpan * L;
  const double notch = b.writer.flukeNotch * L;
  const double fluke[5][3] = {{0.0, yT + 0.02 * L, 0.0},
                              {tip, yT - 0.08 * L, 0.0},
                              {0.03 * L, yT - notch, 0.0},
                              {-0.03 * L, yT - notch, 0.0},
                              {-tip, yT - 0.08 * L, 0.0}};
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
    o.world(10, p[0], p[1], p[2]);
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

// Head details: mouth line, lips, blowhole and the two eyes. The lips and the
// blowhole lie level in the animal; in turned axes they carry their extrusion.
void writeHeadDetails(PairOut& o, const BodyShape& b) {
  const double L = b.L;
  const double halfL = b.halfL;
  const Frame& frame = o.frame();
  const EntityAxes level(frame.map({0.0, 0.0, 1.0}));
  double hwH, hhH;
  b.halfSize(0.9, hwH, hhH);
  const double yH = -halfL + 0.9 * L;  // head, m
  o.text(0, "LINE");
  o.text(8, "DETAIL");
  o.world(10, 0.0, halfL, -0.2 * hhH);
  o.world(11, hwH, yH - 0.05 * L, -0.3 * hhH);

  o.text(0, "LWPOLYLINE");
  o.text(8, "DETAIL");
  o.integer(90, 3);
  o.integer(70, 0);
  const double lips[3][2] = {{-hwH, yH - 0.05 * L}, {0.0, halfL}, {hwH, yH - 0.05 * L}};
  if (!frame.turned()) {
    o.num(38, -0.3 * hhH);
    for (const auto& p : lips) {
      o.num(10, p[0]);
      o.num(20, p[1]);
    }
  } else {
    o.num(38, level.local(frame.map({0.0, 0.0, -0.3 * hhH})).z);
    for (const auto& p : lips) {
      const Vec3 q = level.local(frame.map({p[0], p[1], -0.3 * hhH}));
      o.num(10, q.x);
      o.num(20, q.y);
    }
    o.point(210, level.n);
  }

  o.text(0, "ARC");
  o.text(8, "DETAIL");
  const Vec3 blowhole = {0.0, yH - 0.12 * L, hhH * 1.02};
  if (!frame.turned()) {
    o.point(10, blowhole);
    o.num(40, 0.015 * L);
    o.num(50, 200.0);
    o.num(51, 340.0);
  } else {
    // The arc's ends as directions in the animal's level plane, then in the
    // extrusion's frame.
    auto end = [&](double deg) {
      const double a = deg * kPi / 180.0;
      return level.angle(frame.map({std::cos(a), std::sin(a), 0.0}));
    };
    o.point(10, level.local(frame.map(blowhole)));
    o.num(40, 0.015 * L);
    o.num(50, end(200.0));
    o.num(51, end(340.0));
    o.point(210, level.n);
  }

  // Eyes: the block's circle turned into the y-z plane on each side of the head.
  for (int side = -1; side <= 1; side += 2) {
    o.text(0, "INSERT");
    o.text(8, "DETAIL");
    o.text(2, "EYE");
    // Insertion point in the insertion's own frame: for the animal's axes and
    // the extrusion N = (side, 0, 0) the arbitrary-axis rule gives
    // Ax = (0, side, 0) and Ay = (0, 0, 1).
    const Vec3 eye = {side * hwH * 0.97, yH, 0.15 * hhH};  // m
    const EntityAxes sideways(frame.map({static_cast<double>(side), 0.0, 0.0}));
    o.point(10, sideways.local(frame.map(eye)));
    o.point(210, sideways.n);
  }
}

}  // namespace

bool DxfModelWriter::write(const char* path) const {
  if (rings < 3 || sides < 3 || !(length > 0.0f) || !(width > 0.0) || !(height > 0.0) ||
      !(flipper > 0.0) || !(dorsal >= 0.0) || !(flukeSpan > 0.0))
    return false;
  SafeFile file(path);
  Frame frame;
  frame.manatee = axes == Axes::Manatee;
  PairOut o(file.stream(), crlf, frame);
  const BodyShape body(*this);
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
