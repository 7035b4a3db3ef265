/*
 * Builds a 128 x 128 grid texture once, at construction, and draws it on a yellow-tinted square
 * under the animal. The constructor needs a current OpenGL context; draw binds textures[0] and
 * moves the square back by shift of the animal's position.
 */
#include "Grid.h"

#include <GL/glu.h>

#include <cmath>
#include <cstring>

Grid::Grid() { makeGrid(); }

void Grid::fillImage(unsigned char* image) {
  auto set = [image](int r, int k, unsigned char red, unsigned char green, unsigned char blue) {
    unsigned char* t = image + (r * kTexels + k) * 3;
    t[0] = red;
    t[1] = green;
    t[2] = blue;
  };
  const int lines[3] = {32, 64, 96};  // rows and columns of the grid lines
  // White goes first, then the lines, then the grey border, so the border wins where a line meets
  // rows or columns 0 ... 4.
  std::memset(image, 255, kTexels * kTexels * 3);
  for (int i = 0; i < kTexels; ++i) {
    for (int line : lines) {
      set(i, line, 100, 255, 255);  // column `line` of row i
      set(line, i, 100, 255, 255);  // row `line` of column i
    }
  }
  for (int i = 0; i < kTexels; ++i) {
    for (int edge = 0; edge <= 4; ++edge) set(i, edge, 220, 220, 220);
  }
  for (int i = 0; i < kTexels; ++i) {
    for (int edge = 0; edge <= 4; ++edge) set(edge, i, 220, 220, 220);
  }
}

void Grid::makeGrid() {
  unsigned char image[kTexels * kTexels * 3];  // RGB texels
  fillImage(image);
  glGenTextures(2, textures);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // This mipmap filter needs the levels that gluBuild2DMipmaps uploads below.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, kTexels, kTexels, GL_RGB, GL_UNSIGNED_BYTE, image);
  glDisable(GL_TEXTURE_2D);
}

float Grid::shift(float v) {
  const double x = v;
  // For example, v = -250 gives trunc(-2.499) = -2, so the result is -250 + 200.08 = -49.92.
  return static_cast<float>(x - std::trunc(x / kRepeat) * kRepeat);
}

void Grid::draw(float x, float y, float z) {
  const float dx = shift(x);  // m
  const float dy = shift(y);  // m
  const float s = static_cast<float>(kRepeat);  // texture coordinate across the plane
  // GL_MODULATE, set in makeGrid, multiplies the texels by this colour: white becomes yellow and
  // the lines become (100, 255, 0).
  glColor3f(1.0f, 1.0f, 0.0f);
  glDisable(GL_LIGHTING);
  glPushMatrix();
  // Since |dx| stays below 100.04, the square reaches at least 4899.96 m past the animal in each
  // horizontal direction.
  glTranslatef(-dx, -dy, z);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glBegin(GL_QUAD_STRIP);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-kHalfSide, -kHalfSide, 0.0f);
  glTexCoord2f(0.0f, s);
  glVertex3f(-kHalfSide, kHalfSide, 0.0f);
  glTexCoord2f(s, 0.0f);
  glVertex3f(kHalfSide, -kHalfSide, 0.0f);
  glTexCoord2f(s, s);
  glVertex3f(kHalfSide, kHalfSide, 0.0f);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}
