// One freeglut window per test program, made on first use, for tests that need
// an OpenGL context (run them under Xvfb: DISPLAY set, Mesa software GL).
#pragma once

// Makes the test window (RGB, double-buffered, depth buffer, w x h pixels) on
// the first call and makes it current; later calls make it current again and
// resize it when another size is asked for. Sets the viewport to the whole
// window. Returns false when there is no display to open a window on.
bool glTestWindow(int w = 720, int h = 480);

// The projection of the program's main view for a w x h window at zoom 1:
// frustum +-100 wide, +-100 h / w high, near 230, far 5000; scale 1.5; move
// -300 along z. Leaves the model-view matrix current and set to the identity.
void glTestProjection(int w = 720, int h = 480);

// Resets the GL state a test may have changed to the defaults of a fresh
// context that the drawing code relies on: identity matrices, lighting, blending,
// depth test and colour material off, smooth shading, line width 1, white clear
// colour. Vertex arrays off.
void glTestResetState();
