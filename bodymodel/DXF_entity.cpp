/*
 * Shared reading and geometry for entities. processEntry handles the pairs common to every kind
 * after DXF_thing's own. scaledCross and makeOcsMatrix build the object coordinate frame from the
 * extrusion. addVertex, getVertex and processVerticies keep a POLYLINE's vertex records in a
 * growable array that the entity owns and frees.
 */
#include "DXF_entity.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "DXF_VERTEX.h"

DXF_entity::~DXF_entity() {
  // Each record is deleted first, then the pointer array that held them.
  for (int i = 0; i < vertexCount; ++i) delete vertices[i];
  delete[] vertices;
  delete[] ocsMatrix;
}

int DXF_entity::processEntry(DXF_reader& in) {
  // The base class gets the first chance at handle, layer and name.
  if (DXF_thing::processEntry(in)) return 1;
  switch (in.groupCode()) {
    case 62:
      // Numbers without a table entry (0 by block, 257 and above, negative)
      // leave the colour as it was.
      if (DXF_reader::lookUpColour(in.intValue(), r, g, b)) hasColor = 1;
      return 1;
    case 210:
      in.floatValue(extrusion[0]);
      return 1;
    case 220:
      in.floatValue(extrusion[1]);
      return 1;
    case 230:
      in.floatValue(extrusion[2]);
      return 1;
    default:
      return 0;
  }
}

void DXF_entity::scaledCross(const float a[3], const float b[3], float out[3]) {
  const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
  const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // The negated comparison also catches a NaN length.
  if (!(len > 0.0f) || !std::isfinite(len)) {
    // Parallel (or degenerate) vectors have no normal direction.
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    return;
  }
  out[0] = c[0] / len;
  out[1] = c[1] / len;
  out[2] = c[2] / len;
}

const float* DXF_entity::makeOcsMatrix() {
  // A z of 1 or more covers the default (0, 0, 1), and no matrix is needed then.
  if (extrusion[2] >= 1.0f) return nullptr;
  if (ocsMatrix == nullptr) {
    // Arbitrary-axis rule of the DXF format: N is taken as stored.
    const float* n = extrusion;
    const float limit = 1.0f / 64.0f;
    float w[3] = {0.0f, 0.0f, 1.0f};
    // When N lies within 1/64 of the z axis in both x and y, world Y serves as the reference axis;
    // otherwise world Z does. Ax is W x N and Ay is N x Ax, each of unit length.
    if (std::fabs(n[0]) < limit && std::fabs(n[1]) < limit) {
      w[1] = 1.0f;
      w[2] = 0.0f;
    }
    float ax[3], ay[3];
    scaledCross(w, n, ax);
    scaledCross(n, ax, ay);
    float* m = new float[16];
    const float cols[4][4] = {{ax[0], ax[1], ax[2], 0.0f},
                              {ay[0], ay[1], ay[2], 0.0f},
                              {n[0], n[1], n[2], 0.0f},
                              {0.0f, 0.0f, 0.0f, 1.0f}};
    // Rows of cols are the matrix columns Ax, Ay, N and the homogeneous column, so the copy comes
    // out column-major.
    std::memcpy(m, cols, sizeof cols);
    ocsMatrix = m;
  }
  return ocsMatrix;
}

void DXF_entity::addVertex(DXF_VERTEX* v) {
  if (vertexCount == vertexCapacity) {
    if (vertexCapacity > INT_MAX / 2) {
      // Doubling beyond INT_MAX / 2 would overflow int, and since addVertex owns every record
      // handed to it, the record is freed here.
      delete v;  // no room for more records
      return;
    }
    // Capacity grows as 10, 20, 40 and so on, copying the pointers across each time.
    const int capacity = vertexCapacity == 0 ? 10 : 2 * vertexCapacity;
    DXF_VERTEX** grown = new DXF_VERTEX*[static_cast<size_t>(capacity)];
    for (int i = 0; i < vertexCount; ++i) grown[i] = vertices[i];
    delete[] vertices;
    vertices = grown;
    vertexCapacity = capacity;
  }
  vertices[vertexCount++] = v;
}

DXF_VERTEX* DXF_entity::getVertex(int i) {
  if (i < 0 || i >= vertexCount) return nullptr;
  return vertices[i];
}

void DXF_entity::processVerticies(DXF_reader& in) {
  if (!in.isPair(0, "VERTEX")) return;
  // Each readFrom stops at the next code-0 pair, so the loop continues while that pair is another
  // VERTEX.
  while (!in.atEnd() && in.isPair(0, "VERTEX")) {
    DXF_VERTEX* v = new DXF_VERTEX();
    v->readFrom(in);
    addVertex(v);
  }
  // SEQEND's own pairs (handle, layer) go back to the POLYLINE's loop.
  if (in.isPair(0, "SEQEND")) in.readNext();
}
