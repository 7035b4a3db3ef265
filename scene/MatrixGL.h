// The OpenGL side of TwMatrix: multiplying the current matrix by one.
#pragma once

class TwMatrix;

// The 3 x 3 matrix m becomes the upper-left block of a 4 x 4 matrix (OpenGL
// row r, column c = m.element[r][c]), with no translation, and multiplies the
// current OpenGL matrix.
void multMatrixGL(const TwMatrix& m);
