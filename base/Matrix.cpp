// 3 x 3 matrix and 3-vector helpers, rotation matrices and the Hamming-window
// decimation of sample series. The OpenGL upload (multMatrixGL) lives in the
// display library (scene/MatrixGL.h).
#include "Matrix.h"

#include <cmath>
#include <cstring>

#include "constants.h"

// ---- filling and combining matrices -------------------------------------------

void TwMatrix::Load3(const float a[3], const float b[3], const float c[3]) {
  for (int i = 0; i < 3; i++) {
    element[0][i] = a[i];
    element[1][i] = b[i];
    element[2][i] = c[i];
  }
}

void TwMatrix::setIdentity() {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) element[r][c] = (r == c) ? 1.0 : 0.0;
}

void TwMatrix::Transpose() {
  for (int r = 0; r < 3; r++)
    for (int c = r + 1; c < 3; c++) {
      double t = element[r][c];
      element[r][c] = element[c][r];
      element[c][r] = t;
    }
}

void TwMatrix::preMultMat(TwMatrix B) {
  double p[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double s = 0.0;
      for (int k = 0; k < 3; k++) s += element[i][k] * B.element[k][j];
      p[i][j] = s;
    }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) element[i][j] = p[i][j];
}

// (this^T x B^T) as one product: element(i, j) = sum_k this(k, i) * B(j, k).
void TwMatrix::postMultMat(TwMatrix B) {
  double p[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double s = 0.0;
      for (int k = 0; k < 3; k++) s += element[k][i] * B.element[j][k];
      p[i][j] = s;
    }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) element[i][j] = p[i][j];
}

// ---- vector operations ----------------------------------------------------------

double TwMatrix::dotProd(const float a[3], const float b[3]) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
         static_cast<double>(a[2]) * b[2];
}

void TwMatrix::VecMultMat(const float v[3], float out[3]) const {
  for (int c = 0; c < 3; c++)
    out[c] = static_cast<float>(v[0] * element[0][c] + v[1] * element[1][c] + v[2] * element[2][c]);
}

void TwMatrix::VecMultTrans(const float v[3], float out[3]) const {
  for (int r = 0; r < 3; r++)
    out[r] = static_cast<float>(element[r][0] * v[0] + element[r][1] * v[1] + element[r][2] * v[2]);
}

void TwMatrix::crossProd(const float a[3], const float b[3], float out[3]) {
  double cx = static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1];
  double cy = static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2];
  double cz = static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0];
  double len = std::sqrt(cx * cx + cy * cy + cz * cz);
  if (len == 0.0) {  // parallel or zero input: no direction
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  out[0] = static_cast<float>(cx / len);
  out[1] = static_cast<float>(cy / len);
  out[2] = static_cast<float>(cz / len);
}

float TwMatrix::Normalize3(float v[3]) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len == 0.0f) return 0.0f;  // a zero vector has no direction; left as it is
  v[0] /= len;
  v[1] /= len;
  v[2] /= len;
  return len;
}

float TwMatrix::calcLen(const float v[3]) {
  return static_cast<float>(std::sqrt(dotProd(v, v)));
}

// ---- rotations ------------------------------------------------------------------

void TwMatrix::LoadGlRotation(float angle, float x, float y, float z) {
  double a = angle * kRadPerDeg;
  double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
  double dx = x, dy = y, dz = z;
  element[0][0] = c + dx * dx * t;
  element[0][1] = dx * dy * t - dz * s;
  element[0][2] = dx * dz * t + dy * s;
  element[1][0] = dx * dy * t + dz * s;
  element[1][1] = c + dy * dy * t;
  element[1][2] = dy * dz * t - dx * s;
  element[2][0] = dx * dz * t - dy * s;
  element[2][1] = dy * dz * t + dx * s;
  element[2][2] = c + dz * dz * t;
}

void TwMatrix::setRotationZ(float angle) {
  double a = angle * kRadPerDeg;
  float c = static_cast<float>(std::cos(a));
  float s = static_cast<float>(std::sin(a));
  setIdentity();
  element[0][0] = element[1][1] = c;
  element[0][1] = s;
  element[1][0] = -s;
}

// ---- decimation -----------------------------------------------------------------

namespace {

// Output length of a decimation by k with a 2k-sample window advancing by k:
// count / k - 1, and 0 when not even one full window fits (or k < 1).
int decimatedLength(int count, int k) {
  if (k < 1 || count < 1) return 0;
  int m = count / k - 1;
  return m > 0 ? m : 0;
}

// The 2k Hamming coefficients w[i] = 0.53836 - 0.46164 cos(2 pi i / (2k - 1))
// (cosine in double, coefficients in single precision); returns their sum.
float makeHamming(int k, float* w) {
  const int taps = 2 * k;
  float sum = 0.0f;
  for (int i = 0; i < taps; i++) {
    w[i] = static_cast<float>(0.53836 - 0.46164 * std::cos(2.0 * kPi * i / (taps - 1)));
    sum += w[i];
  }
  return sum;
}

// Windowed mean of in[0 ... 2k - 1], summed in single precision.
inline float windowMean(const float* in, const float* w, int taps, float wSum) {
  float s = 0.0f;
  for (int i = 0; i < taps; i++) s += w[i] * in[i];
  return s / wSum;
}

}  // namespace

float TwMatrix::hammingWindow(int k, float* w) {
  return makeHamming(k, w);
}

void TwMatrix::windowMeans(const float* in, int m, int k, const float* w, float wSum, float* out) {
  // Many outputs at a time, each summed in its own order as windowMean does
  // (tap 0 first, in single precision): one sum waits on itself, many side
  // by side fill the vector lanes.
  const int taps = 2 * k;
  int j = 0;
  // Up to kMaxColumns: kChunk outputs from a copy of their kChunk + 1 rows of
  // k inputs turned into columns, so that tap t of every output lies in one
  // contiguous run (the copy's column t, or t - k one row on); the sums are
  // kept in eight four-lane registers.
  typedef float Lanes __attribute__((vector_size(16)));
  constexpr int kChunk = 32;
  constexpr int kMaxColumns = 128;
  constexpr int kRows = kChunk + 1;
  if (k <= kMaxColumns) {
    float columns[kMaxColumns * kRows];
    for (; j + kChunk <= m; j += kChunk) {
      const float* base = in + static_cast<long>(j) * k;
      for (int r = 0; r < kRows; r++)
        for (int p = 0; p < k; p++) columns[p * kRows + r] = base[static_cast<long>(r) * k + p];
      Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
      for (int t = 0; t < taps; t++) {
        const float wt = w[t];
        const Lanes wv = {wt, wt, wt, wt};
        const float* c = t < k ? columns + t * kRows : columns + (t - k) * kRows + 1;
        Lanes x[8];
        std::memcpy(x, c, sizeof x);
        s0 += wv * x[0];
        s1 += wv * x[1];
        s2 += wv * x[2];
        s3 += wv * x[3];
        s4 += wv * x[4];
        s5 += wv * x[5];
        s6 += wv * x[6];
        s7 += wv * x[7];
      }
      const Lanes sums[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
      float flat[kChunk];
      std::memcpy(flat, sums, sizeof flat);
      for (int l = 0; l < kChunk; l++) out[j + l] = flat[l] / wSum;
    }
  }
  constexpr int kLanes = 8;
  for (; j + kLanes <= m; j += kLanes) {
    const float* base = in + static_cast<long>(j) * k;
    float s[kLanes] = {};
    for (int i = 0; i < taps; i++) {
      const float wi = w[i];
      for (int l = 0; l < kLanes; l++) s[l] += wi * base[static_cast<long>(l) * k + i];
    }
    for (int l = 0; l < kLanes; l++) out[j + l] = s[l] / wSum;
  }
  for (; j < m; j++) out[j] = windowMean(in + static_cast<long>(j) * k, w, taps, wSum);
}

int TwMatrix::reduceVec(int k, float*& data, int count) {
  const int m = decimatedLength(count, k);
  float* out = nullptr;
  if (m > 0) {
    out = new float[m];  // every value written below
    float* w = new float[2 * k];
    const float wSum = makeHamming(k, w);
    windowMeans(data, m, k, w, wSum, out);
    delete[] w;
  }
  delete[] data;
  data = out;
  return m;
}

int TwMatrix::reduceVec2(int count, int k, const float* source, float* destination) {
  const int m = decimatedLength(count, k);
  if (m == 0) return 0;
  const int taps = 2 * k;
  float* w = new float[taps];
  const float wSum = makeHamming(k, w);
  for (int j = 0; j < m; j++) {
    const float* in = source + j * k;
    float mean = windowMean(in, w, taps, wSum);
    float last = in[taps - 1];
    // A jump such as a heading wrapping from 359 to 1 must not be averaged
    // into a meaningless middle value: keep the newest sample instead.
    destination[j] = (std::fabs(last - mean) > 10.0f) ? last : mean;
  }
  delete[] w;
  return m;
}

int TwMatrix::smoothVec(int k, float*& data, int count) {
  const int m = (k >= 1 && count >= k) ? count / k : 0;
  float* out = nullptr;
  if (m > 0) {
    out = new float[m];  // every value written below
    for (int i = 0; i < m; i++) {
      float s = 0.0f;
      for (int t = 0; t < k; t++) s += data[k * i + t];
      out[i] = s / k;
    }
  }
  delete[] data;
  data = out;
  return m;
}
