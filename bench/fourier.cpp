// Speed of the power spectrum of CFourier against FFTW on the same input.
//
// For N = 64, 256, 1024, 4096: Hamming window, transform, and the power of bins
// 0 ... N/2 scaled by 1/100000, by
//   CFourier       the program's transform,
//   FFTW           fftwf real-to-complex (FFTW_MEASURE plan) with the same window
//                  and power loop (only when built with FFTW),
//   Plain          the textbook radix-2 transform (bit reversal, butterflies with
//                  the single-precision twiddle recurrence) as a reference.
// Before timing, the CFourier spectrum is checked against Plain and FFTW; after
// timing, the CFourier / FFTW time ratio is printed per N (goal: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Fourier.h"
#include "PerIterationReporter.h"

#ifdef TAVRIX_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

const int kSizes[] = {64, 256, 1024, 4096};

std::vector<float> testInput(int n) {
  std::mt19937 gen(4242u + n);
  std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
  std::vector<float> v(n);
  for (float& x : v) x = u(gen);
  return v;
}

// The textbook complex radix-2 transform of the windowed input with the kernel
// e^(+i...), twiddles advanced by the trigonometric recurrence in single
// precision; writes the scaled power of bins 0 ... nOut.
void plainPower(const float* in, const float* window, float pi, int n, float* work, int nOut,
                float* out) {
  for (int i = 0; i < n; i++) {
    work[2 * i] = in[i] * window[i];
    work[2 * i + 1] = 0.0f;
  }
  const int n2 = 2 * n;
  for (int i = 0, j = 0; i < n2; i += 2) {  // bit reversal
    if (j > i) {
      std::swap(work[j], work[i]);
      std::swap(work[j + 1], work[i + 1]);
    }
    int m = n;
    while (m >= 2 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  for (int mmax = 2; n2 > mmax; mmax *= 2) {  // mmax floats = span in complex values
    const int step = 2 * mmax;
    const float theta = 2.0f * pi / static_cast<float>(mmax);
    const float t = std::sin(0.5f * theta);
    const float alpha = -2.0f * t * t;
    const float beta = std::sin(theta);
    float wr = 1.0f, wi = 0.0f;
    for (int m = 0; m < mmax; m += 2) {
      for (int i = m; i < n2; i += step) {
        const int j = i + mmax;
        const float tr = wr * work[j] - wi * work[j + 1];
        const float ti = wr * work[j + 1] + wi * work[j];
        work[j] = work[i] - tr;
        work[j + 1] = work[i + 1] - ti;
        work[i] += tr;
        work[i + 1] += ti;
      }
      const float old = wr;
      wr = wr + (wr * alpha - wi * beta);
      wi = wi + (wi * alpha + old * beta);
    }
  }
  for (int k = 0; k <= nOut; k++)
    out[k] = (work[2 * k] * work[2 * k] + work[2 * k + 1] * work[2 * k + 1]) / 100000.0f;
}

#ifdef TAVRIX_HAVE_FFTW
struct FftwPower {
  int n;
  float* in;
  fftwf_complex* spectrum;
  fftwf_plan plan;
  explicit FftwPower(int size) : n(size) {
    in = fftwf_alloc_real(n);
    spectrum = fftwf_alloc_complex(n / 2 + 1);
    plan = fftwf_plan_dft_r2c_1d(n, in, spectrum, FFTW_MEASURE);
  }
  ~FftwPower() {
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(spectrum);
  }
  void run(const float* x, const float* window, int nOut, float* out) {
    for (int i = 0; i < n; i++) in[i] = x[i] * window[i];
    fftwf_execute(plan);
    for (int k = 0; k <= nOut; k++)
      out[k] = (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]) / 100000.0f;
  }
};
#endif

// Largest |a - b| / max(|b|, mean of b) over the bins.
double relDiff(const std::vector<float>& a, const std::vector<float>& b) {
  double mean = 0.0;
  for (float v : b) mean += std::fabs(v) / b.size();
  double worst = 0.0;
  for (size_t k = 0; k < a.size(); k++)
    worst = std::max(worst, std::fabs(a[k] - b[k]) / std::max<double>(std::fabs(b[k]), mean));
  return worst;
}

void checkAgreement() {
  std::printf("Agreement of CFourier with the reference transforms "
              "(largest |difference| / max(bin, mean bin)):\n");
  for (int n : kSizes) {
    const int nOut = n / 2;
    const std::vector<float> x = testInput(n);
    CFourier fft(n);
    std::vector<float> mine(nOut + 1), plain(nOut + 1), work(2 * n);
    fft.ComplexFFT(x.data(), n, nOut, mine.data(), FFT_POWER);
    plainPower(x.data(), fft.window, fft.pi, n, work.data(), nOut, plain.data());
    std::printf("  N = %4d: vs Plain %.2e", n, relDiff(mine, plain));
#ifdef TAVRIX_HAVE_FFTW
    std::vector<float> ref(nOut + 1);
    FftwPower fw(n);
    fw.run(x.data(), fft.window, nOut, ref.data());
    std::printf(", vs FFTW %.2e", relDiff(mine, ref));
#endif
    std::printf("\n");
  }
}

void BM_CFourier(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> x = testInput(n);
  CFourier fft(n);
  std::vector<float> out(n / 2 + 1);
  for (auto _ : state) {
    fft.ComplexFFT(x.data(), n, n / 2, out.data(), FFT_POWER);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_Plain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> x = testInput(n);
  CFourier fft(n);  // for its window
  std::vector<float> out(n / 2 + 1), work(2 * n);
  for (auto _ : state) {
    plainPower(x.data(), fft.window, fft.pi, n, work.data(), n / 2, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

#ifdef TAVRIX_HAVE_FFTW
void BM_FFTW(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> x = testInput(n);
  CFourier fft(n);  // for its window
  FftwPower fw(n);
  std::vector<float> out(n / 2 + 1);
  for (auto _ : state) {
    fw.run(x.data(), fft.window, n / 2, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
#endif

// Spectrogram-sized load: 1000 transforms of 4096 points (goal: under 150 ms).
void BM_CFourier1000x4096(benchmark::State& state) {
  const int n = 4096;
  const std::vector<float> x = testInput(n);
  CFourier fft(n);
  std::vector<float> out(n / 2 + 1);
  for (auto _ : state) {
    for (int c = 0; c < 1000; c++) {
      fft.ComplexFFT(x.data(), n, n / 2, out.data(), FFT_LOG_POWER);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
}

}  // namespace

BENCHMARK(BM_CFourier)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
#ifdef TAVRIX_HAVE_FFTW
BENCHMARK(BM_FFTW)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
#endif
BENCHMARK(BM_Plain)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(BM_CFourier1000x4096)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  checkAgreement();
  PerIterationReporter reporter(benchmark::kNanosecond, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime ratios (lower is faster for CFourier):\n");
  for (int n : kSizes) {
    const std::string arg = "/" + std::to_string(n);
    const auto mine = reporter.perIter.find("BM_CFourier" + arg);
    if (mine == reporter.perIter.end()) continue;
    std::printf("  N = %4d: CFourier %9.1f ns CPU", n, mine->second);
    const auto plain = reporter.perIter.find("BM_Plain" + arg);
    if (plain != reporter.perIter.end())
      std::printf("   CFourier/Plain %.2f", mine->second / plain->second);
    const auto fftw = reporter.perIter.find("BM_FFTW" + arg);
    if (fftw != reporter.perIter.end())
      std::printf("   FFTW %9.1f ns CPU   CFourier/FFTW %.2f (goal <= 2)", fftw->second,
                  mine->second / fftw->second);
    else
      std::printf("   (built without FFTW)");
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
