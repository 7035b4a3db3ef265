// 3 x 3 matrix and 3-vector helpers of the reconstruction, the axis-angle
// rotation matrix, and the Hamming-window decimation of sample series.
//
// Vectors are arrays of three floats (x, y, z); the operations compute in
// double unless noted and store float results. Helpers that do not use the
// matrix itself are static, so callers may use them without an object.
#pragma once

class TwMatrix {
 public:
  // Row-major: element[r][c] is row r, column c. Every user fills the matrix
  // with Load3, setIdentity or LoadGlRotation before reading it.
  double element[3][3] = {};

  TwMatrix() = default;

  // ---- filling and combining matrices ----
  // Rows 0, 1, 2 := a, b, c.
  void Load3(const float a[3], const float b[3], const float c[3]);
  void setIdentity();
  // Transposes in place.
  void Transpose();
  // this := this x B.
  void preMultMat(TwMatrix B);
  // element(i, j) := sum_k this(k, i) * B(j, k), all at once (a product held
  // aside and copied back).
  void postMultMat(TwMatrix B);

  // ---- vector operations ----
  // Sum of a[i] * b[i], summed in double.
  static double dotProd(const float a[3], const float b[3]);
  // Row vector times matrix: out[c] = sum_r v[r] * element[r][c].
  void VecMultMat(const float v[3], float out[3]) const;
  // Matrix times column vector: out[r] = sum_c element[r][c] * v[c].
  void VecMultTrans(const float v[3], float out[3]) const;
  // out := (a x b) / |a x b|, computed in double; a zero-length cross product
  // gives the zero vector.
  static void crossProd(const float a[3], const float b[3], float out[3]);
  // Length l in single precision; v := v / l; returns l. A zero vector is left
  // unchanged and 0 is returned.
  static float Normalize3(float v[3]);
  // Length of v.
  static float calcLen(const float v[3]);

  // ---- rotations ----
  // The OpenGL rotation matrix of angle (degrees) about the axis (x, y, z),
  // the axis not normalised; the previous contents are discarded.
  void LoadGlRotation(float angle, float x, float y, float z);
  // Identity, then element[0][0] = element[1][1] = cos a, element[0][1] =
  // sin a, element[1][0] = -sin a (a = angle in degrees, cos and sin taken to
  // single precision).
  void setRotationZ(float angle);

  // ---- decimation of sample series ----
  // All arrays handed over by reference are allocated with new[] and are
  // released with delete[].
  //
  // Hamming-window decimation by k (2k taps, hop k) of count samples into
  // count / k - 1 samples; frees the old array and puts the new one in its
  // place; returns the new length. Fewer than 2k samples (or k < 1) give 0
  // samples and an empty (null) array.
  static int reduceVec(int k, float*& data, int count);
  // As reduceVec, into the caller's destination (at least count / k - 1
  // floats), with the spike rule: when the window's last sample differs from
  // the window mean by more than 10, that sample is used. source is untouched;
  // nothing is written when no full window fits.
  static int reduceVec2(int count, int k, const float* source, float* destination);
  // Replaces the array by the means of consecutive blocks of k samples;
  // returns count / k (fewer than k samples: 0 and an empty (null) array).
  static int smoothVec(int k, float*& data, int count);
  // The 2k Hamming coefficients of a decimation by k into w (2k floats);
  // returns their sum.
  static float hammingWindow(int k, float* w);
  // out[j] = the windowed mean of in[j*k ... j*k + 2k - 1] for j < m, with the
  // coefficients w and their sum wSum from hammingWindow: the very sums of
  // reduceVec, so a decimation done piecewise gives the same bits.
  static void windowMeans(const float* in, int m, int k, const float* w, float wSum, float* out);
};
