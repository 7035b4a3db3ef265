/*
 * Reads one VERTEX record: its point from codes 10, 20 and 30, its flags from 70 and its four face
 * indices from 71 to 74, and hands the indices out as magnitudes.
 */
#include "DXF_VERTEX.h"

#include <climits>

int DXF_VERTEX::readFrom(DXF_reader& in) {
  readPairs(in, [this, &in] {
    if (in.takeCoordinate(10, point)) return;
    const int code = in.groupCode();
    if (code == 70)
      flags = in.intValue();
    else if (code >= 71 && code <= 74)
      faceIndex[code - 71] = in.intValue();
  });
  return 0;
}

int DXF_VERTEX::getIndex(int i) const {
  if (i < 0 || i > 3) return 0;
  const int v = faceIndex[i];
  if (v == INT_MIN) return INT_MAX;  // no positive counterpart
  // A negative index marks an invisible edge and loses its sign: -3 gives 3.
  return v < 0 ? -v : v;
}
