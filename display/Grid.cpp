#include "Grid.h"

// Builds no texture yet.
Grid::Grid() = default;

// Draws nothing yet.
void Grid::draw(float /*x*/, float /*y*/, float /*z*/) {}
