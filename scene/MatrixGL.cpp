// The one OpenGL operation of TwMatrix: multiplying the current matrix by it.
#include <GL/gl.h>

#include "Matrix.h"

// The 3 x 3 matrix becomes the upper-left block of a 4 x 4 matrix (OpenGL row
// r, column c = element[r][c]); no translation. OpenGL takes the 16 values in
// column-major order.
void TwMatrix::MultMatGL() const {
  GLdouble m[16] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[c * 4 + r] = element[r][c];
  m[15] = 1.0;
  glMultMatrixd(m);
}
