// A POLYLINE with its VERTEX records: drawn when it is a polygon mesh
// (meshM rows by meshN columns, vertex (j, k) at position j * meshN + k) or a
// polyface mesh (meshM vertex records, then face records); other polylines
// are reported once and not drawn.
#pragma once

#include "DXF_entity.h"

class DXF_POLYLINE : public DXF_entity {
 public:
  // Flag bits used by the drawing.
  static constexpr int kClosed = 1;  // closed; a mesh: closed in M
  static constexpr int kPolygonMesh = 16;
  static constexpr int kClosedN = 32;  // polygon mesh closed in N
  static constexpr int kPolyfaceMesh = 64;

  DXF_POLYLINE() = default;
  ~DXF_POLYLINE() override { delete[] normals; }
  DXF_POLYLINE(const DXF_POLYLINE&) = delete;
  DXF_POLYLINE& operator=(const DXF_POLYLINE&) = delete;
  int readFrom(DXF_reader& in) override;
  const char* getType() override { return "DXF_POLYLINE"; }
  void paint(DXF_painter& painter) override;

  // Point of mesh vertex (j, k); the caller keeps j, k inside the mesh.
  const float* meshPoint(int j, int k) const;
  // True when the vertex list holds the whole meshM x meshN mesh (both at
  // least 2); no other mesh is drawn.
  bool meshComplete() const;
  // Vertex normals of a complete polygon mesh (meshM x meshN, x y z each),
  // made at the first call; null for an incomplete mesh.
  const float* meshNormals();
  // Number of face records of a polyface mesh.
  int faceCount() const;
  // True when face f (0-based, after the vertex records) names vertex records
  // only: first three indices non-zero, every index at most firstFace.
  bool faceUsable(int f) const;
  // Point k (0 ... 3) of face f: the vertex record |index k| - 1.
  const float* facePoint(int f, int k) const;
  // One normal per face record, made at the first call; null when none.
  const float* faceNormals();

  float elevation = 0.0f;    // code 30; not used in the drawing
  int flags = 0;             // code 70
  int meshM = 0;             // code 71: mesh rows, or polyface vertex records
  int meshN = 0;             // code 72: mesh columns
  int warned = 0;            // 1 once the unsupported-polyline message was written
  float* normals = nullptr;  // x, y, z per mesh vertex or per face
  int normalsDirty = 1;      // 1 until the normals are made
};
