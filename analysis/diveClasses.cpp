#include "diveClasses.h"

// Finds no dives yet: the detection comes with the dive analysis.
diveClasses::diveClasses(GUIstruct* g, int n, float* /*heading*/, float* /*pitch*/, float* /*roll*/,
                         float* /*z*/, float* /*headingRate*/)
    : nSamples(n), gui(g) {}

// Writes nothing yet: the dive table comes with the dive analysis.
void diveClasses::saveDives(const char* /*fileName*/) {}
