// Reading of the entity kinds: their group codes, the light-weight polyline's
// point bounds, POLYLINE vertex records and SEQEND, the 3-D face normal, the
// mesh and face normals and the object coordinate system.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "DXF.h"
#include "DXF_3DFACE.h"
#include "DXF_ARC.h"
#include "DXF_LWPOLYLINE.h"
#include "DXF_POLYLINE.h"
#include "DXF_VERTEX.h"
#include "DXF_layer.h"
#include "DxfText.h"
#include "TempDirTest.h"

namespace {

// Each test writes one small DXF file in the temporary folder and reads it into model. Layers L
// and S are declared in TABLES so that entities can be placed on them.
class DXFEntitiesTest : public TempDirTest {
 protected:
  // Reads one ENTITIES section (with layers L and S listed) and returns its
  // entities of the default layer and of L.
  void read(const std::string& entities) {
    writeFile("m.dxf", dxfSection("TABLES", dxfLayerTable({{"L", 7}, {"S", 7}})) +
                           dxfSection("ENTITIES", entities) + dxfPairs({{0, "EOF"}}));
    ASSERT_EQ(model.readFrom("m.dxf"), 0);
  }
  DXF_entity* at(int i, const char* layer = nullptr) {
    return entityAt(layer == nullptr ? model.defaultLayer : findLayer(model, layer), i);
  }
  DXF model;
};

void expectVec(const float* v, float x, float y, float z) {
  EXPECT_NEAR(v[0], x, 1e-6);
  EXPECT_NEAR(v[1], y, 1e-6);
  EXPECT_NEAR(v[2], z, 1e-6);
}

TEST_F(DXFEntitiesTest, CommonCodesArcAndFaceNormal) {
  // Group codes: 5 is the handle in hex ("ff" reads 255), 10-30 the centre, 40 the radius, 50 and
  // 51 the angles, 62 the colour number and 210-230 the extrusion.
  read(dxfPairs({{0, "ARC"},    {5, "ff"},  {10, "1"}, {20, "2"},  {30, "3"},  {40, "4.5"},
                 {50, "350"},   {51, "10"}, {62, "1"}, {210, "0"}, {220, "0"}, {230, "-1"},
                 {0, "3DFACE"}, {10, "0"},  {20, "0"}, {30, "0"},  {11, "1"},  {21, "0"},
                 {31, "0"},     {12, "1"},  {22, "1"}, {32, "0"},  {13, "9"},  {70, "15"},
                 {0, "3DFACE"}, {10, "1"},  {20, "1"}, {12, "0"},  {11, "1"},  {62, "0"},
                 {0, "3DFACE"}, {62, "300"}}));
  auto* arc = static_cast<DXF_ARC*>(at(0));
  ASSERT_NE(arc, nullptr);
  EXPECT_STREQ(arc->getType(), "DXF_ARC");
  EXPECT_EQ(arc->handle, 255);
  expectVec(arc->centre, 1, 2, 3);
  EXPECT_FLOAT_EQ(arc->radius, 4.5f);
  EXPECT_FLOAT_EQ(arc->startAngle, 350.0f);
  EXPECT_FLOAT_EQ(arc->endAngle, 10.0f);  // adjusted only when drawn
  EXPECT_EQ(arc->hasColor, 1);
  EXPECT_FLOAT_EQ(arc->r, 1.0f);
  EXPECT_FLOAT_EQ(arc->g, 0.0f);
  expectVec(arc->extrusion, 0, 0, -1);

  // Normal from the first three corners; the reversed order flips it.
  auto* face = static_cast<DXF_3DFACE*>(at(1));
  // Edges from corner 1: (1,0,0) x (1,1,0) = (0,0,1).
  expectVec(face->normal, 0, 0, 1);
  EXPECT_FLOAT_EQ(face->corner4[0], 9.0f);
  auto* reversed = static_cast<DXF_3DFACE*>(at(2));
  expectVec(reversed->corner1, 1, 1, 0);
  // Corners (1,1,0), (1,0,0) and (0,0,0) give edges (0,-1,0) and (-1,-1,0), whose cross product is
  // (0,0,-1).
  expectVec(reversed->normal, 0, 0, -1);
  // Colour numbers without a table entry leave the default colour.
  for (int i : {2, 3}) {
    // Entity 2 has colour 0 and entity 3 colour 300, both numbers that lookUpColour rejects.
    EXPECT_EQ(at(i)->hasColor, 0);
    EXPECT_FLOAT_EQ(at(i)->r, 0.4f);
  }
}

TEST(DXFEntity, ObjectCoordinateSystem) {
  DXF_ARC flipped;
  flipped.extrusion[2] = -1.0f;
  // N = (0,0,-1) lies on the z axis, so the DXF arbitrary axis rule takes Ax = (0,1,0) x N =
  // (-1,0,0) and Ay = N x Ax = (0,1,0). The axes start at offsets 0, 4 and 8 of a 4 x 4 matrix
  // whose last entry is 1.
  const float* m = flipped.makeOcsMatrix();
  ASSERT_NE(m, nullptr);
  expectVec(m, -1, 0, 0);      // Ax
  expectVec(m + 4, 0, 1, 0);   // Ay
  expectVec(m + 8, 0, 0, -1);  // N
  EXPECT_FLOAT_EQ(m[15], 1.0f);
  EXPECT_EQ(flipped.makeOcsMatrix(), m);  // made once

  DXF_ARC side;  // N = (1, 0, 0): W = (0, 0, 1)
  side.extrusion[0] = 1.0f;
  side.extrusion[2] = 0.0f;
  // Away from the z axis the rule uses W = (0,0,1): Ax = W x N = (0,1,0) and Ay = N x Ax =
  // (0,0,1).
  const float* s = side.makeOcsMatrix();
  expectVec(s, 0, 1, 0);
  expectVec(s + 4, 0, 0, 1);

  // An extrusion straight up, whether of length 1 or 1.5, needs no transform, so makeOcsMatrix
  // gives null.
  for (float z : {1.0f, 1.5f}) {
    DXF_ARC world;
    world.extrusion[2] = z;
    EXPECT_EQ(world.makeOcsMatrix(), nullptr);
  }

  const float a[3] = {1, 2, 3}, twice[3] = {2, 4, 6};
  float out[3];
  DXF_entity::scaledCross(a, twice, out);  // parallel: no direction
  expectVec(out, 0, 0, 1);
}

// Points before the count, beyond it, fewer than it, a second count and
// counts that no file could fill.
TEST_F(DXFEntitiesTest, LightWeightPolylinePointBounds) {
  struct Case {
    const char* name;
    std::string pairs;
    int pointCount, pointsRead;
    float lastX, lastY;
  } cases[] = {
      {"plain",
       dxfPairs({{90, "3"},
                 {70, "1"},
                 {38, "2.5"},
                 {10, "1"},
                 {20, "2"},
                 {10, "3"},
                 {20, "4"},
                 {10, "5"},
                 {20, "6"}}),
       3, 3, 5, 6},
      {"second x replaces", dxfPairs({{90, "1"}, {10, "1"}, {10, "7"}, {20, "8"}}), 1, 1, 7, 8},
      {"before count", dxfPairs({{10, "1"}, {20, "2"}, {90, "1"}, {10, "3"}, {20, "4"}}), 1, 1, 3,
       4},
      {"beyond count", dxfPairs({{90, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}}), 1, 1, 1,
       2},
      {"fewer", dxfPairs({{90, "5"}, {10, "1"}, {20, "2"}, {10, "3"}}), 5, 1, 1, 2},
      {"second count", dxfPairs({{90, "1"}, {10, "1"}, {20, "2"}, {90, "4"}, {10, "3"}, {20, "4"}}),
       1, 1, 1, 2},
      {"negative", dxfPairs({{90, "-4"}, {10, "1"}, {20, "2"}}), 0, 0, 0, 0},
      {"huge", dxfPairs({{90, "99999999999"}, {10, "1"}, {20, "2"}}), INT_MAX, 1, 1, 2},
  };
  std::string all;
  // All cases go in one ENTITIES section, each opened by its own LWPOLYLINE pair, so case i is
  // entity i of the default layer.
  for (const Case& c : cases) all += dxfPairs({{0, "LWPOLYLINE"}}) + c.pairs;
  read(all);
  for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto* p = static_cast<DXF_LWPOLYLINE*>(at(i));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getType(), "DXF_LWPOLYLINE");
    // A point before code 90 is dropped, and points beyond the count are ignored. A lone x is no
    // point ("fewer" stores 1 of 5). A second 90 keeps the first count, a negative count reads as
    // 0 with no points, and 99999999999 clamps to INT_MAX.
    EXPECT_EQ(p->pointCount, c.pointCount);
    EXPECT_EQ(p->pointsRead, c.pointsRead);
    EXPECT_LE(p->pointsRead, p->pointCapacity);
    // Even a count of INT_MAX allocates at most 16 slots when only one point arrives.
    EXPECT_LE(p->pointCapacity, 16);  // memory follows the points read
    if (c.pointsRead > 0) {
      // Points are stored as x, y, z triples, so the last point starts at 3 * (pointsRead - 1).
      EXPECT_FLOAT_EQ(p->points[3 * (c.pointsRead - 1)], c.lastX);
      EXPECT_FLOAT_EQ(p->points[3 * (c.pointsRead - 1) + 1], c.lastY);
    }
  }
  auto* plain = static_cast<DXF_LWPOLYLINE*>(at(0));
  EXPECT_EQ(plain->flags, 1);
  EXPECT_FLOAT_EQ(plain->elevation, 2.5f);
}

TEST_F(DXFEntitiesTest, LightWeightPolylineGrowsWithItsPoints) {
  // A declared count of 1000 is followed by 1000 points with x = i and y = -i. This must leave
  // exactly 1000 slots, and the sampled indices lie on both sides of 16 and at the end.
  std::string pairs = dxfPairs({{0, "LWPOLYLINE"}, {90, "1000"}});
  for (int i = 0; i < 1000; ++i)
    pairs += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(-i) + "\n";
  read(pairs);
  auto* p = static_cast<DXF_LWPOLYLINE*>(at(0));
  ASSERT_EQ(p->pointsRead, 1000);
  EXPECT_EQ(p->pointCapacity, 1000);
  for (int i : {0, 15, 16, 511, 999}) {
    EXPECT_FLOAT_EQ(p->points[3 * i], static_cast<float>(i));
    EXPECT_FLOAT_EQ(p->points[3 * i + 1], static_cast<float>(-i));
  }
}

// Vertex records, SEQEND's layer, the polyface's first face and the next
// entity after the polyline.
TEST_F(DXFEntitiesTest, PolylineVerticesAndSeqend) {
  std::string text =
      dxfPairs({{0, "POLYLINE"}, {8, "L"}, {66, "1"}, {30, "4"}, {70, "64"}, {71, "3"}, {72, "1"}});
  const char* pts[3][2] = {{"0", "0"}, {"1", "0"}, {"0", "1"}};
  for (auto& p : pts)
    text += dxfPairs({{0, "VERTEX"}, {8, "L"}, {10, p[0]}, {20, p[1]}, {30, "0"}, {70, "192"}});
  text += dxfPairs({{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}});
  // SEQEND passes its handle 2A and layer S to the polyline, so the polyline is found on S and L
  // holds only the LINE.
  text += dxfPairs({{0, "SEQEND"}, {5, "2A"}, {8, "S"}});
  text += dxfPairs({{0, "LINE"}, {8, "L"}});
  read(text);
  EXPECT_EQ(findLayer(model, "L")->EntityCount(), 1);  // the LINE
  auto* poly = static_cast<DXF_POLYLINE*>(at(0, "S"));
  ASSERT_NE(poly, nullptr);
  EXPECT_STREQ(poly->getType(), "DXF_POLYLINE");
  EXPECT_EQ(poly->handle, 0x2A);
  EXPECT_FLOAT_EQ(poly->elevation, 4.0f);
  EXPECT_EQ(poly->flags, 64);
  // There are three point records and one face record; the first face record is at index 3.
  EXPECT_EQ(poly->getVertexCount(), 4);
  EXPECT_EQ(poly->getFirstFace(), 3);
  EXPECT_GE(poly->vertexCapacity, 10);
  EXPECT_EQ(poly->getVertex(4), nullptr);
  DXF_VERTEX* face = poly->getVertex(3);
  // getIndex takes a 0-based slot and gives the index without its sign: slot 1 holds -2 and reads
  // 2. Slot 3 was never set and slot 4 lies past the four slots, so both read 0.
  EXPECT_EQ(face->getIndex(1), 2);
  EXPECT_EQ(face->getIndex(3), 0);
  EXPECT_EQ(face->getIndex(4), 0);
  EXPECT_TRUE(poly->getVertex(0)->isPolyfaceMeshVertex());
  EXPECT_TRUE(poly->getVertex(0)->is3DPolygonVertex());
  EXPECT_FALSE(face->is3DPolygonVertex());
  EXPECT_STREQ(poly->getVertex(0)->getType(), "DXF_VERTEX");
  ASSERT_EQ(poly->faceCount(), 1);
  EXPECT_TRUE(poly->faceUsable(0));
  // The face names (0,0,0), (1,0,0) and (0,1,0): (1,0,0) x (0,1,0) = (0,0,1). Computing it clears
  // normalsDirty.
  const float* n = poly->faceNormals();
  ASSERT_NE(n, nullptr);
  expectVec(n, 0, 0, 1);
  EXPECT_EQ(poly->normalsDirty, 0);
}

// Vertex list growth by doubling from 10.
TEST(DXFEntity, VertexArrayGrows) {
  DXF_POLYLINE p;
  for (int i = 0; i < 25; ++i) {
    DXF_VERTEX* v = new DXF_VERTEX();
    v->point[0] = static_cast<float>(i);
    p.addVertex(v);
    // Capacity starts at 10 and doubles when full: the 11th vertex (i = 10) raises it to 20 and
    // the 21st to 40.
    EXPECT_EQ(p.vertexCapacity, i < 10 ? 10 : (i < 20 ? 20 : 40));
  }
  EXPECT_EQ(p.getVertexCount(), 25);
  EXPECT_FLOAT_EQ(p.getVertex(24)->point[0], 24.0f);
  EXPECT_EQ(p.getVertex(-1), nullptr);
}

// Builds an m by n polygon mesh from the first vertices points of pts. Fewer than m * n vertices
// make an incomplete mesh. The caller deletes the result.
DXF_POLYLINE* makeMesh(int m, int n, int vertices, const float (*pts)[3]) {
  auto* p = new DXF_POLYLINE();
  p->flags = DXF_POLYLINE::kPolygonMesh;
  p->meshM = m;
  p->meshN = n;
  for (int i = 0; i < vertices; ++i) {
    auto* v = new DXF_VERTEX();
    for (int a = 0; a < 3; ++a) v->point[a] = pts[i][a];
    p->addVertex(v);
  }
  return p;
}

TEST(DXFEntity, MeshNormals) {
  // 2 x 2: rows along y, columns along x; v x u = y x x = -z everywhere.
  const float square[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  DXF_POLYLINE* p = makeMesh(2, 2, 4, square);
  const float* n = p->meshNormals();
  ASSERT_NE(n, nullptr);
  for (int i = 0; i < 4; ++i) expectVec(n + 3 * i, 0, 0, -1);
  EXPECT_EQ(p->meshNormals(), n);
  delete p;

  // 3 x 3 on z = x^2: the middle column's u spans both neighbours.
  float bowl[9][3];
  // Vertex 3j + k sits at x = k - 1, y = j and z = x squared.
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      const float x = static_cast<float>(k) - 1.0f;
      bowl[3 * j + k][0] = x;
      bowl[3 * j + k][1] = static_cast<float>(j);
      bowl[3 * j + k][2] = x * x;
    }
  p = makeMesh(3, 3, 9, bowl);
  n = p->meshNormals();
  ASSERT_NE(n, nullptr);
  expectVec(n + 3 * 4, 0, 0, -1);  // middle: u = (2, 0, 0), v = (0, 2, 0)
  const float s = 1.0f / std::sqrt(2.0f);
  // Vertex 3 has u = vertex 4 - vertex 3 = (1,0,-1) and v = (0,2,0). v x u = (-2,0,-2), which
  // normalizes to (-s,0,-s).
  expectVec(n + 3 * 3, -s, 0, -s);  // first column: u = (1, 0, -1)
  delete p;

  // Meshes the vertex list cannot hold get no normals.
  struct Bad {
    int m, n, vertices;
  } bad[] = {{1, 4, 4}, {4, 1, 4}, {2, 3, 5}, {-2, -2, 4}, {65536, 65536, 4}, {0, 0, 0}};
  const float pts[5][3] = {};
  // The bad meshes have a side below 2, fewer vertices than m * n, negative sides, 65536 x 65536
  // (whose product 2^32 does not fit an int) or no vertices at all.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.m);
    p = makeMesh(b.m, b.n, b.vertices, pts);
    EXPECT_FALSE(p->meshComplete());
    EXPECT_EQ(p->meshNormals(), nullptr);
    delete p;
  }
}

TEST(DXFEntity, PolyfaceFacesThatNameNoVertexAreUnusable) {
  auto* p = new DXF_POLYLINE();
  p->flags = DXF_POLYLINE::kPolyfaceMesh;
  const float pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  for (auto& q : pts) {
    auto* v = new DXF_VERTEX();
    for (int a = 0; a < 3; ++a) v->point[a] = q[a];
    p->addVertex(v);
  }
  // Only faces whose indices all name points 1 to 3 are usable. A first index of 0, the index 4 (a
  // face record), a fourth index of 9 and INT_MIN each spoil a face; the reversed {3,2,1} is
  // usable.
  const int faces[][4] = {{1, 2, 3, 0}, {0, 2, 3, 0}, {1, 2, 4, 0},
                          {1, 2, 3, 9}, {3, 2, 1, 0}, {INT_MIN, 2, 3, 0}};
  for (auto& f : faces) {
    auto* v = new DXF_VERTEX();
    for (int k = 0; k < 4; ++k) v->faceIndex[k] = f[k];
    p->addVertex(v);
  }
  // Records from index 3 on are faces, so the nine records give six faces.
  p->firstFace = 3;
  ASSERT_EQ(p->faceCount(), 6);
  const bool usable[6] = {true, false, false, false, true, false};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(p->faceUsable(f), usable[f]) << f;
  const float* n = p->faceNormals();
  ASSERT_NE(n, nullptr);
  // Face 0: (1,0,0) x (1,1,0) = (0,0,1). Face 4 runs the same corners backwards and gets (0,0,-1).
  expectVec(n, 0, 0, 1);
  expectVec(n + 3 * 4, 0, 0, -1);
  delete p;

  DXF_POLYLINE none;  // meshM not below the record count: no faces
  none.firstFace = 2;
  EXPECT_EQ(none.faceCount(), 0);
  EXPECT_EQ(none.faceNormals(), nullptr);
}

}  // namespace
