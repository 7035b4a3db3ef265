#include "DXF_painter.h"

// The shared current painter starts out null.
DXF_painter* DXF_painter::current = nullptr;
