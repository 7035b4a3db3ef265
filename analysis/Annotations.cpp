#include "Annotations.h"

namespace {

// Marker colours, RGB, by colour code: row 4 is never produced, row 8 lies
// past every code.
constexpr float kColourTable[kMarkerColourCount][3] = {
    {0.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.3f},
    {0.3f, 0.3f, 1.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f},
    {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.3f, 0.3f}};

}  // namespace

const float* Annotations::colourOfRow(int row) {
  return kColourTable[row];
}
