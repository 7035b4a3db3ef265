/*
 * Reads a vertex's point, flags (code 70) and four face indices (codes 71 ... 74) until the next
 * code 0 or a failed read.
 */
#include "DXF_VERTEX.h"

#include <climits>

int DXF_VERTEX::readFrom(FILE* /*unused*/) {
  while (readNext() == 0 && groupCode != 0) {
    if (processEntry()) continue;
    switch (groupCode) {
      case 10:
        point[0] = floatValue();
        break;
      case 20:
        point[1] = floatValue();
        break;
      case 30:
        point[2] = floatValue();
        break;
      case 70:
        flags = intValue();
        break;
      case 71:
      case 72:
      case 73:
      case 74:
        faceIndex[groupCode - 71] = intValue();
        break;
      default:
        break;
    }
  }
  return 0;
}

int DXF_VERTEX::getIndex(int i) const {
  // A position outside 0 ... 3 gives 0.
  if (i < 0 || i > 3) return 0;
  const int v = faceIndex[i];
  if (v == INT_MIN) return INT_MAX;  // no positive counterpart
  // Returns the magnitude of the stored index: a stored -5 gives 5, and 5 gives 5.
  return v < 0 ? -v : v;
}
