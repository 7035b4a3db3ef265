// The OpenGL side of TwMatrix.
#include "MatrixGL.h"

#include <GL/gl.h>

#include "Matrix.h"

// OpenGL takes the 16 values in column-major order.
void multMatrixGL(const TwMatrix& matrix) {
  GLdouble m[16] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[c * 4 + r] = matrix.element[r][c];
  m[15] = 1.0;
  glMultMatrixd(m);
}
