// Dive tables of whalePath written from the dive list.
//
// This first version writes nothing; the dive statistics table comes with the
// dive analysis.
#include "whalePath.h"

// Will create fileName and write one statistics row per dive of the list.
void whalePath::printAllDives(const char* /*fileName*/) {}
