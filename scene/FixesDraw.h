// Drawing of the position fixes in the three-dimensional scene.
#pragma once

class Fixes;

// Draws the fixes as cubes joined by a line at the surface, marking fix
// `current`, with the model-view matrix already in the world frame of the
// track (x east, y north, z up, metres). Lighting stays off afterwards.
void drawFixes(const Fixes& fixes, int current);
