/*
 * Reads a POLYLINE header with its VERTEX records and derives the normals used to draw it.
 * readFrom takes header pairs up to a code-0 pair and lets processVerticies collect the vertices
 * and SEQEND. It then loops back, so SEQEND's own pairs land in the header fields, and for a
 * polyface mesh it sets firstFace. meshNormals and faceNormals share the normals array and the
 * normalsDirty guard, so whichever is called first fixes the array's layout. faceUsable should be
 * checked before facePoint, which indexes the vertex list directly.
 */
#include "DXF_POLYLINE.h"

#include "DXF_VERTEX.h"
#include "DXF_painter.h"

int DXF_POLYLINE::readFrom(DXF_reader& in) {
  // Steps past the (0, POLYLINE) pair that the factory left current.
  in.readNext();
  while (!in.atEnd()) {
    while (!in.atEnd() && in.groupCode() != 0) {
      // processEntry takes handle, layer, name, colour and extrusion; only the pairs it refuses
      // reach the switch.
      if (!processEntry(in)) {
        switch (in.groupCode()) {
          case 30:
            // A non-finite value leaves elevation unchanged but is noted, and processEntity then
            // drops the whole polyline.
            in.floatValue(elevation);
            break;
          case 70:
            flags = in.intValue();
            break;
          case 71:
            meshM = in.intValue();
            break;
          case 72:
            meshN = in.intValue();
            break;
          default:
            break;
        }
      }
      in.readNext();
    }
    // At a code-0 pair: the vertex records (and SEQEND, whose handle and layer
    // then come back to this loop), or the next entity.
    if (in.atEnd() || !in.isPair(0, "VERTEX")) break;
    processVerticies(in);
  }
  // Face records follow the meshM vertex records: with meshM = 4 and 6 records, firstFace is 4 and
  // faceCount() is 2; a meshM of 0 or less makes every record a face.
  if (flags & kPolyfaceMesh) firstFace = meshM > 0 ? meshM : 0;
  return 0;
}

void DXF_POLYLINE::paint(DXF_painter& painter) {
  painter.drawPolyline(*this);
}

// Row-major order: with meshN = 3, vertex (1, 2) is record 1 * 3 + 2 = 5.
const float* DXF_POLYLINE::meshPoint(int j, int k) const {
  return vertices[j * meshN + k]->point;
}

bool DXF_POLYLINE::meshComplete() const {
  return meshM >= 2 && meshN >= 2 &&
         static_cast<long long>(meshM) * meshN <= static_cast<long long>(vertexCount);
}

const float* DXF_POLYLINE::meshNormals() {
  if (!normalsDirty) return normals;
  // Cleared before the completeness check, so an incomplete mesh also gets null at every later
  // call, since normals stays null.
  normalsDirty = 0;
  if (!meshComplete()) return nullptr;
  const int m = meshM, n = meshN;
  normals = new float[static_cast<size_t>(m) * n * 3];
  for (int j = 0; j < m; ++j) {
    for (int k = 0; k < n; ++k) {
      // Column direction u and row direction v, one-sided at the edges.
      int k0 = k - 1, k1 = k + 1;
      // Interior points use central differences; with n = 4, k = 3 gives columns 2 and 3, and k =
      // 0 gives columns 0 and 1.
      if (k == n - 1) {
        k0 = n - 2;
        k1 = n - 1;
      } else if (k == 0) {
        k0 = 0;
        k1 = 1;
      }
      int j0 = j - 1, j1 = j + 1;
      if (j == m - 1) {
        j0 = m - 2;
        j1 = m - 1;
      } else if (j == 0) {
        j0 = 0;
        j1 = 1;
      }
      const float* pu1 = meshPoint(j, k1);
      const float* pu0 = meshPoint(j, k0);
      const float* pv1 = meshPoint(j1, k);
      const float* pv0 = meshPoint(j0, k);
      const float u[3] = {pu1[0] - pu0[0], pu1[1] - pu0[1], pu1[2] - pu0[2]};
      const float v[3] = {pv1[0] - pv0[0], pv1[1] - pv0[1], pv1[2] - pv0[2]};
      // The normal is v x u, scaled to unit length, stored at entry j * n + k.
      scaledCross(v, u, normals + 3 * (static_cast<size_t>(j) * n + k));
    }
  }
  return normals;
}

int DXF_POLYLINE::faceCount() const {
  // A firstFace at or beyond vertexCount yields no faces.
  return firstFace < vertexCount ? vertexCount - firstFace : 0;
}

bool DXF_POLYLINE::faceUsable(int f) const {
  if (f < 0 || f >= faceCount()) return false;
  const DXF_VERTEX* face = vertices[firstFace + f];
  // Indices are 1-based, so any value up to firstFace names a vertex record. A fourth index of 0
  // marks a triangle and passes, and an INT_MIN index, which getIndex turns into INT_MAX, is
  // refused here.
  const int limit = firstFace < vertexCount ? firstFace : vertexCount;
  for (int k = 0; k < 4; ++k) {
    const int i = face->getIndex(k);
    if (k < 3 && i == 0) return false;
    if (i > limit) return false;
  }
  return true;
}

const float* DXF_POLYLINE::facePoint(int f, int k) const {
  // getIndex drops the sign, so an invisible-edge index still names its vertex; the minus 1
  // converts from 1-based.
  return vertices[vertices[firstFace + f]->getIndex(k) - 1]->point;
}

const float* DXF_POLYLINE::faceNormals() {
  if (!normalsDirty) return normals;
  normalsDirty = 0;
  const int faces = faceCount();
  if (faces == 0) return nullptr;
  normals = new float[static_cast<size_t>(faces) * 3];
  for (int f = 0; f < faces; ++f) {
    float* out = normals + 3 * static_cast<size_t>(f);
    // An unusable face still gets an entry, pointing up, so the array keeps one normal per face.
    if (!faceUsable(f)) {
      out[0] = 0.0f;
      out[1] = 0.0f;
      out[2] = 1.0f;
      continue;
    }
    const float* q0 = facePoint(f, 0);
    const float* q1 = facePoint(f, 1);
    const float* q2 = facePoint(f, 2);
    const float a[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const float b[3] = {q2[0] - q1[0], q2[1] - q1[1], q2[2] - q1[2]};
    // The normal comes from the first three points, and its direction follows their order.
    scaledCross(a, b, out);
  }
  return normals;
}
