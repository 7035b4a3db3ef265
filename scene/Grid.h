// The grid plane of the scene: a square 10 km on a side at the level of the
// deepest track sample under the animal, covered with a repeating 128 x 128
// grid texture (one repeat every 99.96 m) tinted yellow.
//
// Scene frame: x east, y north, z up, m, centred on the animal.
#pragma once

#include <GL/gl.h>

class Grid {
 public:
  static constexpr int kTexels = 128;              // texture side, texels
  static constexpr double kRepeat = 100.04;        // texture repeats across the plane
  static constexpr float kHalfSide = 5000.0f;      // half the plane's side, m

  GLuint textures[2] = {0, 0};  // [0] the grid texture; [1] generated, never bound

  // Builds the grid texture (needs the OpenGL context).
  Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  // Fills the 128 x 128 RGB image (kTexels * kTexels * 3 bytes; row r,
  // column k at byte (r * 128 + k) * 3) and uploads it as the mipmapped
  // texture textures[0].
  void makeGrid();

  // The texture image alone: white, lines (100, 255, 255) along rows and
  // columns 32, 64 and 96, a grey (220, 220, 220) border along rows and
  // columns 0 ... 4.
  static void fillImage(unsigned char* image);

  // Remainder of v (m) divided by 100.04, truncated toward zero (negative
  // for negative v): how far the plane is shifted back from the animal.
  static float shift(float v);

  // Draws the plane around the animal at (x, y) (world m), at the level z (m)
  // relative to the animal, in the caller's animal-centred frame.
  void draw(float x, float y, float z);
};
