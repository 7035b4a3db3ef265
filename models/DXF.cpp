#include "DXF.h"

// Reads nothing yet: the DXF reader comes with the body models. The start-up
// does not look at the result, and an empty model draws nothing.
int DXF::readFrom(const char* /*path*/) {
  return 0;
}
