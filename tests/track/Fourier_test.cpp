#include "Fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "constants.h"

namespace {

// Power of bins 0 ... n - 1 of the Hamming-windowed input, by the plain
// O(n^2) DFT in double precision.
std::vector<double> naivePower(const std::vector<float>& in) {
  const int n = static_cast<int>(in.size());
  std::vector<double> xw(n), power(n);
  for (int i = 0; i < n; i++)
    xw[i] = in[i] * (0.53836 - 0.46164 * std::cos(2.0 * kPi * i / (n - 1)));
  std::vector<double> c(n), s(n);  // e^(i 2 pi j / n), j = 0 ... n - 1
  for (int j = 0; j < n; j++) {
    c[j] = std::cos(2.0 * kPi * j / n);
    s[j] = std::sin(2.0 * kPi * j / n);
  }
  for (int k = 0; k < n; k++) {
    double re = 0.0, im = 0.0;
    for (int t = 0; t < n; t++) {
      const int j = static_cast<int>((static_cast<long>(k) * t) % n);
      re += xw[t] * c[j];
      im += xw[t] * s[j];
    }
    power[k] = re * re + im * im;
  }
  return power;
}

std::vector<float> randomSeries(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-50.0f, 50.0f);
  std::vector<float> v(n);
  for (float& x : v) x = u(gen);
  return v;
}

}  // namespace

// Every bin 0 ... n - 1, in both output modes, against the double-precision DFT.
// A bin is compared relative to its own power, with the mean power of the
// spectrum as the floor (a single-precision transform cannot resolve a bin that
// is a tiny fraction of the rest to 1e-4 of itself).
TEST(FourierTest, MatchesNaiveWindowedDft) {
  for (int n : {2, 8, 32, 64, 4096}) {  // 2 and 8: the smallest transforms
    SCOPED_TRACE(n);
    const std::vector<float> in = randomSeries(n, 17u + n);
    const std::vector<double> ref = naivePower(in);
    double mean = 0.0;
    for (double p : ref) mean += p / 100000.0 / n;

    CFourier fft(n);
    std::vector<float> power(n, -1.0f), logPower(n, -1.0f), again(n, -1.0f);
    EXPECT_EQ(fft.ComplexFFT(in.data(), n, n - 1, power.data(), FFT_POWER), 1.0f);
    fft.ComplexFFT(in.data(), 12345, n - 1, logPower.data(), FFT_LOG_POWER);  // length is ignored
    fft.ComplexFFT(in.data(), n, n - 1, again.data(), FFT_POWER);
    EXPECT_EQ(power, again);  // the object is reusable: no state leaks between transforms

    for (int k = 0; k < n; k++) {
      const double want = ref[k] / 100000.0;
      const double tol = 1e-4 * std::max(want, mean);
      ASSERT_NEAR(power[k], want, tol) << "bin " << k;
      // 0.1 * log10 (not 10 * log10) of the same scaled power.
      ASSERT_NEAR(std::pow(10.0, 10.0 * logPower[k]), want, tol) << "log bin " << k;
    }
  }
}

TEST(FourierTest, WindowIsSymmetricHamming) {
  CFourier fft(64);
  EXPECT_NEAR(fft.window[0], 0.07672f, 1e-6f);
  EXPECT_NEAR(fft.window[63], 0.07672f, 1e-6f);
  for (int i = 0; i < 32; i++) EXPECT_NEAR(fft.window[i], fft.window[63 - i], 1e-6f) << i;
  EXPECT_GT(fft.window[31], 0.99f);
}

// A constant x puts (x * sum of the window)^2 / 100000 into bin 0; only the
// window's leakage reaches the next bins; zero input gives -inf in log mode.
TEST(FourierTest, ConstantAndZeroInput) {
  const int n = 32;
  CFourier fft(n);
  double wSum = 0.0;
  for (int i = 0; i < n; i++) wSum += fft.window[i];

  std::vector<float> in(n, 3.0f), out(n / 2 + 1, -1.0f);
  fft.ComplexFFT(in.data(), n, n / 2, out.data(), FFT_POWER);
  const double bin0 = (3.0 * wSum) * (3.0 * wSum) / 100000.0;
  EXPECT_NEAR(out[0], bin0, 1e-5 * bin0);
  for (int k = 3; k <= n / 2; k++) EXPECT_LT(out[k], 1e-3 * bin0) << k;

  std::vector<float> zeros(n, 0.0f);
  fft.ComplexFFT(zeros.data(), n, n / 2, out.data(), FFT_LOG_POWER);
  for (int k = 0; k <= n / 2; k++) EXPECT_TRUE(std::isinf(out[k]) && out[k] < 0) << k;
}

TEST(FourierTest, OtherOutputTypesWriteNothing) {
  const int n = 64;
  CFourier fft(n);
  const std::vector<float> in = randomSeries(n, 5u);
  for (int type : {0, 3}) {
    std::vector<float> out(33, 7.5f);
    EXPECT_EQ(fft.ComplexFFT(in.data(), n, 32, out.data(), type), 1.0f);
    for (float v : out) EXPECT_EQ(v, 7.5f) << "type " << type;
  }
}

// Only nOut + 1 bins are written: callers pass 33-float buffers for 64 points.
TEST(FourierTest, WritesExactlyBinsZeroToNOut) {
  const int n = 64;
  CFourier fft(n);
  const std::vector<float> in = randomSeries(n, 9u);
  std::vector<float> out(40, 7.5f);
  fft.ComplexFFT(in.data(), n, 32, out.data(), FFT_POWER);
  for (int k = 0; k <= 32; k++) EXPECT_NE(out[k], 7.5f) << k;
  for (int k = 33; k < 40; k++) EXPECT_EQ(out[k], 7.5f) << k;
}
