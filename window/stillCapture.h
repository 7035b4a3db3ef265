// The stills of the entry point: "Save Image" of the control panel and the
// supersampled still of key 's'. Both read the main window's back buffer, so
// the main window must be current when they run.
#pragma once

#include "appRules.h"

// "Save Image": a new picture writer of the window size becomes the current
// one (app.pictures.writer; the one it replaces is deleted, and a running
// recording goes on with the new one), the still and its quarter copy are
// written for the output name and the cursor time in whole seconds, and the
// frame number (app.pictures.nextFrame) grows by 1.
void saveImage();

// Key 's': renders the view as four quarter views magnified twice, reduces
// each 2 x 2, joins them into a window-size picture and writes "test.tif";
// the normal view projection is restored afterwards and no buffer is swapped.
// Pixels that no tile covers (the last column or top row of an odd-sized
// window) stay zero.
void saveHiResFrame();
// saveHiResFrame with the view drawn by drawView(mode) (mode DRAW_NO_INFO or
// DRAW_QUARTER_INFO) under each tile's projection.
void saveHiResFrameWith(void (*drawView)(int mode));

// Projection of tile i (0 lower left, 1 lower right, 2 upper left, 3 upper
// right) of the supersampled still: the normal view chain for a window of the
// given aspect (height / width) and zoom, with one quarter of its frustum.
ViewProjection hiResTileProjection(int i, float aspect, float zoom);

// Copies tile i ((w / 2) x (h / 2) pixels, RGBA, bottom-up rows) into still
// (w x h pixels): tile row r becomes still row r + (i / 2) * (h / 2), from
// column (i % 2) * (w / 2) on.
void placeTile(int i, int w, int h, const unsigned char* tile, unsigned char* still);
