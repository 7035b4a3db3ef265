// Speed of the Hamming-window decimation of a raw sensor channel:
// 10 million samples decimated by k = 25 (goal: under 1 s per channel).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Matrix.h"

namespace {

constexpr int kSamples = 10000000;
constexpr int kFactor = 25;

const std::vector<float>& channel() {
  static const std::vector<float> data = [] {
    std::mt19937 gen(7u);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> v(kSamples);
    for (int i = 0; i < kSamples; i++) v[i] = std::sin(i * 1e-4f) + noise(gen);  // g
    return v;
  }();
  return data;
}

// reduceVec replaces (and frees) its input, so each pass gets a fresh copy;
// the copy is not timed.
void BM_reduceVec(benchmark::State& state) {
  const std::vector<float>& src = channel();
  int m = 0;
  for (auto _ : state) {
    state.PauseTiming();
    float* data = new float[kSamples];
    std::copy(src.begin(), src.end(), data);
    state.ResumeTiming();
    m = TwMatrix::reduceVec(kFactor, data, kSamples);
    benchmark::DoNotOptimize(data);
    state.PauseTiming();
    delete[] data;
    state.ResumeTiming();
  }
  state.counters["outputs"] = m;
}

void BM_reduceVec2(benchmark::State& state) {
  const std::vector<float>& src = channel();
  std::vector<float> out(kSamples / kFactor);
  int m = 0;
  for (auto _ : state) {
    m = TwMatrix::reduceVec2(kSamples, kFactor, src.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["outputs"] = m;
}

}  // namespace

BENCHMARK(BM_reduceVec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reduceVec2)->Unit(benchmark::kMillisecond);
