#include "DXF_VERTEX.h"

#include <climits>

int DXF_VERTEX::readFrom(FILE* /*unused*/) {
  readPairs([this] {
    if (takeCoordinate(10, point)) return;
    if (groupCode == 70)
      flags = intValue();
    else if (groupCode >= 71 && groupCode <= 74)
      faceIndex[groupCode - 71] = intValue();
  });
  return 0;
}

int DXF_VERTEX::getIndex(int i) const {
  if (i < 0 || i > 3) return 0;
  const int v = faceIndex[i];
  if (v == INT_MIN) return INT_MAX;  // no positive counterpart
  return v < 0 ? -v : v;
}
