// Drawing of the animal's body model (OpenGL); the entities draw themselves
// once the DXF reader exists. An empty model draws nothing.
#include "models/DXF.h"

void DXF::Draw() {}
