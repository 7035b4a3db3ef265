#include "combineSamples.h"

// Reads no intervals yet: the reader comes with the annotation inputs.
combineSamples::combineSamples(const char* /*fileName*/, float f) : factor(f) {}
