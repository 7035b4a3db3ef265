#include "Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "constants.h"

namespace {

void expectRows(const TwMatrix& m, const double want[3][3], double tol) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(m.element[r][c], want[r][c], tol) << r << "," << c;
}

TwMatrix rows(const float a[3], const float b[3], const float c[3]) {
  TwMatrix m;
  m.Load3(a, b, c);
  return m;
}

// Hamming decimation written out plainly in double precision: 2k taps,
// hop k, count / k - 1 outputs.
std::vector<double> referenceDecimate(const std::vector<float>& in, int k) {
  const int taps = 2 * k;
  std::vector<double> w(taps);
  double wSum = 0.0;
  for (int i = 0; i < taps; i++) {
    w[i] = 0.53836 - 0.46164 * std::cos(2.0 * kPi * i / (taps - 1));
    wSum += w[i];
  }
  const int m = static_cast<int>(in.size()) / k - 1;
  std::vector<double> out(m > 0 ? m : 0);
  for (int j = 0; j < m; j++) {
    double s = 0.0;
    for (int i = 0; i < taps; i++) s += w[i] * in[j * k + i];
    out[j] = s / wSum;
  }
  return out;
}

float* heapCopy(const std::vector<float>& v) {
  float* p = new float[v.size()];
  for (size_t i = 0; i < v.size(); i++) p[i] = v[i];
  return p;
}

std::vector<float> smoothSeries(int n) {
  std::mt19937 gen(3u);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (int i = 0; i < n; i++) v[i] = 20.0f * std::sin(i * 0.01f) + noise(gen);
  return v;
}

}  // namespace

TEST(MatrixTest, RotationAboutZAndVectorProducts) {
  TwMatrix m;
  m.LoadGlRotation(90.0f, 0.0f, 0.0f, 1.0f);
  const double rz[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  expectRows(m, rz, 1e-12);

  const float ex[3] = {1, 0, 0};
  float out[3];
  m.VecMultMat(ex, out);  // row vector x M
  EXPECT_NEAR(out[0], 0.0f, 1e-7f);
  EXPECT_NEAR(out[1], -1.0f, 1e-7f);
  EXPECT_NEAR(out[2], 0.0f, 1e-7f);
  m.VecMultTrans(ex, out);  // M x column vector
  EXPECT_NEAR(out[0], 0.0f, 1e-7f);
  EXPECT_NEAR(out[1], 1.0f, 1e-7f);
  EXPECT_NEAR(out[2], 0.0f, 1e-7f);

  m.LoadGlRotation(90.0f, 1.0f, 0.0f, 0.0f);  // earlier contents are discarded
  const double rx[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  expectRows(m, rx, 1e-12);
}

TEST(MatrixTest, LoadTransposeIdentityAndProducts) {
  const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c[3] = {7, 8, 10};
  const float d[3] = {2, 0, 1}, e[3] = {1, 3, 0}, f[3] = {0, 1, 4};
  TwMatrix A = rows(a, b, c), B = rows(d, e, f);

  TwMatrix T = A;
  T.Transpose();
  const double at[3][3] = {{1, 4, 7}, {2, 5, 8}, {3, 6, 10}};
  expectRows(T, at, 0.0);

  TwMatrix I;
  I.setIdentity();
  const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  expectRows(I, id, 0.0);

  TwMatrix P = A;
  P.preMultMat(B);  // A x B
  const double ab[3][3] = {{4, 9, 13}, {13, 21, 28}, {22, 34, 47}};
  expectRows(P, ab, 0.0);

  TwMatrix Q = A;
  Q.postMultMat(B);  // element(i, j) = sum_k A(k, i) B(j, k), i.e. A^T x B^T
  const double atbt[3][3] = {{9, 13, 32}, {12, 17, 37}, {16, 21, 46}};
  expectRows(Q, atbt, 0.0);
}

// Rotations chained with preMultMat apply right to left to a column vector:
// (Rz x Rx) v rotates v about x first.
TEST(MatrixTest, PreMultMatChainsRotationsInOrder) {
  TwMatrix rz, rx;
  rz.LoadGlRotation(90.0f, 0, 0, 1);
  rx.LoadGlRotation(90.0f, 1, 0, 0);
  TwMatrix m = rz;
  m.preMultMat(rx);
  const float ey[3] = {0, 1, 0};
  float out[3];
  m.VecMultTrans(ey, out);  // Rx: y -> z; then Rz leaves z
  EXPECT_NEAR(out[0], 0.0f, 1e-7f);
  EXPECT_NEAR(out[1], 0.0f, 1e-7f);
  EXPECT_NEAR(out[2], 1.0f, 1e-7f);
}

// Expected values by hand: cos and sin of 30, 90, 180 and -45 degrees.
TEST(MatrixTest, SetRotationZ) {
  const double h = std::sqrt(3.0) / 2.0, q = std::sqrt(2.0) / 2.0;
  struct Case { float angle; double cosA, sinA; };
  const Case cases[] = {{30.0f, h, 0.5}, {90.0f, 0.0, 1.0}, {180.0f, -1.0, 0.0}, {-45.0f, q, -q}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    TwMatrix m;
    m.element[2][2] = 5.0;  // overwritten by the identity
    m.element[0][2] = 7.0;
    m.setRotationZ(k.angle);
    const double want[3][3] = {{k.cosA, k.sinA, 0}, {-k.sinA, k.cosA, 0}, {0, 0, 1}};
    expectRows(m, want, 1e-7);  // cos and sin held to single precision
  }
}

// 120 degrees about the unit diagonal turns the axes into each other, x to y,
// y to z and z to x (a fact of geometry, not of the formula): M x e_x = e_y.
TEST(MatrixTest, RotationAboutTheDiagonalCyclesTheAxes) {
  const float u = static_cast<float>(1.0 / std::sqrt(3.0));
  TwMatrix m;
  m.LoadGlRotation(120.0f, u, u, u);
  const double cycle[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  expectRows(m, cycle, 1e-6);

  // Three turns of 120 degrees are the identity.
  TwMatrix three = m;
  three.preMultMat(m);
  three.preMultMat(m);
  const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  expectRows(three, id, 1e-6);
}

TEST(MatrixTest, VectorHelpers) {
  // The sum is formed in double: in single precision 1e8 + 1 - 1e8 is 0.
  const float big[3] = {1e8f, 1.0f, -1e8f}, ones[3] = {1, 1, 1};
  EXPECT_EQ(TwMatrix::dotProd(big, ones), 1.0);

  const float v[3] = {1, 2, 2};
  EXPECT_FLOAT_EQ(TwMatrix::calcLen(v), 3.0f);

  float n[3] = {3, 4, 0};
  EXPECT_FLOAT_EQ(TwMatrix::Normalize3(n), 5.0f);
  EXPECT_FLOAT_EQ(n[0], 0.6f);
  EXPECT_FLOAT_EQ(n[1], 0.8f);
  EXPECT_EQ(n[2], 0.0f);

  const float a[3] = {2, 0, 0}, b[3] = {0, 3, 0};
  float c[3];
  TwMatrix::crossProd(a, b, c);  // unit length whatever the inputs' lengths
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], 0.0f);
  EXPECT_FLOAT_EQ(c[2], 1.0f);
  const float p[3] = {0.3f, -1.2f, 2.0f}, q[3] = {1.5f, 0.4f, -0.7f};
  TwMatrix::crossProd(p, q, c);
  EXPECT_NEAR(TwMatrix::calcLen(c), 1.0f, 1e-6f);
  EXPECT_NEAR(TwMatrix::dotProd(c, p), 0.0, 1e-6);
  EXPECT_NEAR(TwMatrix::dotProd(c, q), 0.0, 1e-6);
}

// Degenerate input has a defined result: no direction, length 0.
TEST(MatrixTest, DegenerateVectorsGiveZero) {
  const float zero[3] = {0, 0, 0}, a[3] = {1, 2, 3}, twiceA[3] = {2, 4, 6};
  float c[3] = {9, 9, 9};
  TwMatrix::crossProd(a, twiceA, c);
  for (float v : c) EXPECT_EQ(v, 0.0f);
  c[0] = c[1] = c[2] = 9;
  TwMatrix::crossProd(zero, a, c);
  for (float v : c) EXPECT_EQ(v, 0.0f);

  float z[3] = {0, 0, 0};
  EXPECT_EQ(TwMatrix::Normalize3(z), 0.0f);
  for (float v : z) EXPECT_EQ(v, 0.0f);
}

TEST(MatrixTest, ReduceVecMatchesReferenceLoop) {
  struct Case { int count, k, outputs; };
  const Case cases[] = {
      {100, 10, 9},       // count / k - 1: the last window would run past the end
      {10000, 25, 399},   // a raw channel at the default smoothing
      {9, 1, 8},          // 2 taps
      {20, 10, 1},        // exactly one window
      {1013, 7, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " / " << c.k);
    const std::vector<float> in = smoothSeries(c.count);
    const std::vector<double> ref = referenceDecimate(in, c.k);
    ASSERT_EQ(static_cast<int>(ref.size()), c.outputs);

    float* data = heapCopy(in);
    ASSERT_EQ(TwMatrix::reduceVec(c.k, data, c.count), c.outputs);
    std::vector<float> dest(c.outputs + 1, -777.0f);
    ASSERT_EQ(TwMatrix::reduceVec2(c.count, c.k, in.data(), dest.data()), c.outputs);
    EXPECT_EQ(dest[c.outputs], -777.0f);  // nothing written past the outputs
    for (int j = 0; j < c.outputs; j++) {
      ASSERT_NEAR(data[j], ref[j], 1e-4 + 1e-5 * std::fabs(ref[j])) << j;
      // Smooth data has no spikes: both decimations agree exactly.
      ASSERT_EQ(dest[j], data[j]) << j;
    }
    delete[] data;
  }
}

// windowMeans sums many outputs side by side: each must be the very float
// that one sum in tap order gives (what a decimation done piecewise relies on).
TEST(MatrixTest, WindowMeansAreTheSumsInTapOrder) {
  struct Case { int m, k; };
  const Case cases[] = {
      {7, 10},    // fewer outputs than are summed side by side
      {32, 100},  // exactly one run of outputs side by side
      {410, 10},  // runs and a rest
      {133, 25},
      {40, 150},  // a factor too wide to be turned into columns
      {9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << " x " << c.k);
    const std::vector<float> in = smoothSeries((c.m + 1) * c.k);
    std::vector<float> w(static_cast<size_t>(2 * c.k));
    const float wSum = TwMatrix::hammingWindow(c.k, w.data());
    std::vector<float> out(static_cast<size_t>(c.m) + 1, -777.0f);
    TwMatrix::windowMeans(in.data(), c.m, c.k, w.data(), wSum, out.data());
    EXPECT_EQ(out[static_cast<size_t>(c.m)], -777.0f);  // nothing written past the outputs
    for (int j = 0; j < c.m; j++) {
      float sum = 0.0f;
      for (int t = 0; t < 2 * c.k; t++) sum += w[static_cast<size_t>(t)] * in[static_cast<size_t>(j * c.k + t)];
      ASSERT_EQ(out[static_cast<size_t>(j)], sum / wSum) << j;
    }
  }
}

// Checks that need no window formula. Any symmetric window whose weights are
// divided by their sum gives back a constant, and on a straight line the value
// at the window's centre (sample j * k + k - 0.5). The line rises 0.25 per
// sample, so its last sample in a window stays within 10 of the mean and the
// spike rule of reduceVec2 keeps out of it.
TEST(MatrixTest, DecimationKeepsConstantsAndStraightLines) {
  for (int k : {1, 4, 25}) {
    SCOPED_TRACE(k);
    const int count = 12 * k;
    std::vector<float> level(count, -7.25f), line(count);
    for (int i = 0; i < count; i++) line[i] = 3.0f + 0.25f * static_cast<float>(i);
    float* a = heapCopy(level);
    float* b = heapCopy(line);
    ASSERT_EQ(TwMatrix::reduceVec(k, a, count), 11);
    ASSERT_EQ(TwMatrix::reduceVec(k, b, count), 11);
    std::vector<float> viaCopy(11);
    ASSERT_EQ(TwMatrix::reduceVec2(count, k, line.data(), viaCopy.data()), 11);
    for (int j = 0; j < 11; j++) {
      EXPECT_NEAR(a[j], -7.25f, 1e-5f) << j;
      const double centre = 3.0 + 0.25 * (j * k + k - 0.5);
      EXPECT_NEAR(b[j], centre, 1e-4 * centre) << j;
      EXPECT_NEAR(viaCopy[j], centre, 1e-4 * centre) << j;
    }
    delete[] a;
    delete[] b;
  }
}

// k = 2, worked by hand: the four Hamming weights are 0.07672, 0.76918,
// 0.76918, 0.07672 (sum 1.6918), so a single 1 in the input shows up as
// 0.07672 / 1.6918 = 0.0453481 or 0.76918 / 1.6918 = 0.4546519 in the two
// windows that hold it.
TEST(MatrixTest, DecimationOfAnImpulseGivesTheWeights) {
  struct Case { int at; float first, second; };
  const Case cases[] = {{0, 0.0453481f, 0.0f},       {1, 0.4546519f, 0.0f},
                        {2, 0.4546519f, 0.0453481f}, {3, 0.0453481f, 0.4546519f},
                        {5, 0.0f, 0.0453481f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<float> in(6, 0.0f);
    in[c.at] = 1.0f;
    float* data = heapCopy(in);
    ASSERT_EQ(TwMatrix::reduceVec(2, data, 6), 2);
    EXPECT_NEAR(data[0], c.first, 1e-6f);
    EXPECT_NEAR(data[1], c.second, 1e-6f);
    delete[] data;
  }
}

// k = 1: two equal coefficients (0.07672), so each output is a pair's mean.
TEST(MatrixTest, ReduceVecWithKOneAveragesPairs) {
  const std::vector<float> in = {1, 3, 8, 0, -4};
  float* data = heapCopy(in);
  ASSERT_EQ(TwMatrix::reduceVec(1, data, 5), 4);
  const float want[4] = {2, 5.5f, 4, -2};
  for (int j = 0; j < 4; j++) EXPECT_NEAR(data[j], want[j], 1e-6f) << j;
  delete[] data;
}

// A heading that wraps from 359 to 1 inside a window: the newest sample is
// taken instead of a mean near 300. The rule is strict (> 10).
TEST(MatrixTest, ReduceVec2SpikeRule) {
  const int k = 5;
  std::vector<float> in(30, 359.0f);
  for (int i = 9; i < 30; i++) in[i] = 1.0f;  // sample 9 ends window 0
  std::vector<float> out(5);
  ASSERT_EQ(TwMatrix::reduceVec2(30, k, in.data(), out.data()), 5);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);  // window 5 ... 14: last sample 1, mean far away
  EXPECT_NEAR(out[2], 1.0f, 1e-4f);
  EXPECT_EQ(in[0], 359.0f);  // source untouched

  const std::vector<double> ref = referenceDecimate(in, k);
  float* data = heapCopy(in);
  TwMatrix::reduceVec(k, data, 30);  // reduceVec has no such rule
  EXPECT_NEAR(data[0], ref[0], 1e-3);
  EXPECT_GT(data[0], 250.0f);
  delete[] data;

  // k = 1, pair (0, 19.9): the last sample is 9.95 from the mean: mean kept.
  // Pair (0, 20.5): 10.25 away: the sample is used.
  const float pairs[4] = {0.0f, 19.9f, 0.0f, 20.5f};
  float o[3];
  ASSERT_EQ(TwMatrix::reduceVec2(2, 1, pairs, o), 1);
  EXPECT_NEAR(o[0], 9.95f, 1e-5f);
  ASSERT_EQ(TwMatrix::reduceVec2(2, 1, pairs + 2, o), 1);
  EXPECT_EQ(o[0], 20.5f);
}

// Fewer than 2k samples: no output, an empty (null) array, nothing written.
TEST(MatrixTest, ShortSeriesGiveNoSamples) {
  for (int count : {0, 1, 49}) {
    float* data = new float[count + 1]();
    EXPECT_EQ(TwMatrix::reduceVec(25, data, count), 0) << count;
    EXPECT_EQ(data, nullptr) << count;
  }
  const float src[49] = {};
  float dest[2] = {-1.0f, -1.0f};
  EXPECT_EQ(TwMatrix::reduceVec2(49, 25, src, dest), 0);
  EXPECT_EQ(dest[0], -1.0f);

  float* data = new float[3]();
  EXPECT_EQ(TwMatrix::smoothVec(4, data, 3), 0);
  EXPECT_EQ(data, nullptr);
}

TEST(MatrixTest, SmoothVecBlockMeans) {
  const std::vector<float> in = {1, 2, 3, 10, 20, 30, 5, 5, 5, 99};
  float* data = heapCopy(in);
  ASSERT_EQ(TwMatrix::smoothVec(3, data, 10), 3);  // the trailing sample is dropped
  EXPECT_FLOAT_EQ(data[0], 2.0f);
  EXPECT_FLOAT_EQ(data[1], 20.0f);
  EXPECT_FLOAT_EQ(data[2], 5.0f);
  delete[] data;
}
