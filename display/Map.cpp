#include "Map.h"

// Loads no chart yet.
Map::Map(double /*originNorth*/, double /*originEast*/) {}

// Draws nothing yet.
void Map::Draw() {}
