// Hamming-windowed FFT of a power-of-two size with power or log-power output.
//
// The n windowed real samples are packed as h = n / 2 complex values (even
// samples real, odd samples imaginary), transformed by an h-point Stockham FFT
// (radix-4 passes, one radix-2 pass when log2 h is odd) on split real and
// imaginary arrays, and unpacked into the spectrum of the n real samples. The
// kernel is e^(+2 pi i k t / n); for the power of a real input the sign makes
// no difference. All twiddle factors are tabulated once, in double precision
// rounded to single, so the transform allocates nothing.
//
// Twiddle table layout (2n floats):
//   [0, h)        cos(2 pi k / n), k = 0 ... h - 1   (unpacking)
//   [h, 2h)       sin(2 pi k / n)
//   from 2h on    per radix-4 pass of length len (m = len / 4): six runs of m
//                 floats, cos and sin of 2 pi j p / len for j = 1, 2, 3.
#include "Fourier.h"

#include <cassert>
#include <cmath>

CFourier::CFourier(int n) {
  assert(n >= 2 && (n & (n - 1)) == 0);
  fftSize = n;
  workBuffer = new float[2 * n]();
  window = new float[n]();
  twiddle = new float[2 * n]();
  for (int i = 0; i < n; i++)
    window[i] = static_cast<float>(0.53836 - 0.46164 * std::cos(2.0 * pi * i / (n - 1)));

  const int h = n / 2;
  for (int k = 0; k < h; k++) {
    twiddle[k] = static_cast<float>(std::cos(2.0 * kPi * k / n));
    twiddle[h + k] = static_cast<float>(std::sin(2.0 * kPi * k / n));
  }
  float* t = twiddle + n;
  for (int len = h; len >= 4; len /= 4) {
    const int m = len / 4;
    for (int j = 1; j <= 3; j++) {
      for (int p = 0; p < m; p++) {
        const double a = 2.0 * kPi * j * p / len;
        t[p] = static_cast<float>(std::cos(a));
        t[m + p] = static_cast<float>(std::sin(a));
      }
      t += 2 * m;
    }
  }
}

CFourier::~CFourier() {
  delete[] workBuffer;
  delete[] window;
  delete[] twiddle;
}

// The two passes are built for AVX2 and for any x86-64, and the loader picks
// one. Not under ThreadSanitizer: the picking runs while the program is being
// loaded, before the sanitizer's runtime is ready, and crashes it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define TAVRIX_FFT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVRIX_FFT_CLONES
#endif

namespace {

// s radix-4 butterflies on four runs of inputs (x0 ... x3) into four runs of
// outputs (y0 ... y3); w = the three twiddles (re, im) of the runs y1, y2, y3.
inline void radix4Run(int s, const float w[6], const float* __restrict x0r,
                      const float* __restrict x0i, const float* __restrict x1r,
                      const float* __restrict x1i, const float* __restrict x2r,
                      const float* __restrict x2i, const float* __restrict x3r,
                      const float* __restrict x3i, float* __restrict y0r, float* __restrict y0i,
                      float* __restrict y1r, float* __restrict y1i, float* __restrict y2r,
                      float* __restrict y2i, float* __restrict y3r, float* __restrict y3i) {
  const float v1r = w[0], v1i = w[1], v2r = w[2], v2i = w[3], v3r = w[4], v3i = w[5];
  for (int q = 0; q < s; q++) {
    const float b0r = x0r[q] + x2r[q], b0i = x0i[q] + x2i[q];
    const float b1r = x0r[q] - x2r[q], b1i = x0i[q] - x2i[q];
    const float b2r = x1r[q] + x3r[q], b2i = x1i[q] + x3i[q];
    const float b3r = -(x1i[q] - x3i[q]), b3i = x1r[q] - x3r[q];  // i (x1 - x3)
    const float c1r = b1r + b3r, c1i = b1i + b3i;
    const float c2r = b0r - b2r, c2i = b0i - b2i;
    const float c3r = b1r - b3r, c3i = b1i - b3i;
    y0r[q] = b0r + b2r;
    y0i[q] = b0i + b2i;
    y1r[q] = c1r * v1r - c1i * v1i;
    y1i[q] = c1r * v1i + c1i * v1r;
    y2r[q] = c2r * v2r - c2i * v2i;
    y2i[q] = c2r * v2i + c2i * v2r;
    y3r[q] = c3r * v3r - c3i * v3i;
    y3i[q] = c3r * v3i + c3i * v3r;
  }
}

// The passes are also built for AVX2 on x86-64 with GCC and picked at run time.
// One radix-4 Stockham pass: s interleaved sub-transforms of length len
// (element q + s t of x is sample t of sub-transform q) become 4 s of length
// len / 4. tw holds the pass's six twiddle runs.
TAVRIX_FFT_CLONES
void radix4Pass(int len, int s, const float* tw, const float* __restrict xr,
                const float* __restrict xi, float* __restrict yr, float* __restrict yi) {
  const int m = len / 4;
  const float* w1r = tw;
  const float* w1i = tw + m;
  const float* w2r = tw + 2 * m;
  const float* w2i = tw + 3 * m;
  const float* w3r = tw + 4 * m;
  const float* w3i = tw + 5 * m;
  if (s == 1) {
    for (int p = 0; p < m; p++) {
      const float a0r = xr[p], a0i = xi[p], a1r = xr[p + m], a1i = xi[p + m];
      const float a2r = xr[p + 2 * m], a2i = xi[p + 2 * m];
      const float a3r = xr[p + 3 * m], a3i = xi[p + 3 * m];
      const float b0r = a0r + a2r, b0i = a0i + a2i, b1r = a0r - a2r, b1i = a0i - a2i;
      const float b2r = a1r + a3r, b2i = a1i + a3i;
      const float b3r = -(a1i - a3i), b3i = a1r - a3r;  // i (a1 - a3)
      const float c1r = b1r + b3r, c1i = b1i + b3i;
      const float c2r = b0r - b2r, c2i = b0i - b2i;
      const float c3r = b1r - b3r, c3i = b1i - b3i;
      yr[4 * p] = b0r + b2r;
      yi[4 * p] = b0i + b2i;
      yr[4 * p + 1] = c1r * w1r[p] - c1i * w1i[p];
      yi[4 * p + 1] = c1r * w1i[p] + c1i * w1r[p];
      yr[4 * p + 2] = c2r * w2r[p] - c2i * w2i[p];
      yi[4 * p + 2] = c2r * w2i[p] + c2i * w2r[p];
      yr[4 * p + 3] = c3r * w3r[p] - c3i * w3i[p];
      yi[4 * p + 3] = c3r * w3i[p] + c3i * w3r[p];
    }
    return;
  }
  for (int p = 0; p < m; p++) {
    const float w[6] = {w1r[p], w1i[p], w2r[p], w2i[p], w3r[p], w3i[p]};
    const int in = s * p, out = s * 4 * p, sm = s * m;
    radix4Run(s, w, xr + in, xi + in, xr + in + sm, xi + in + sm, xr + in + 2 * sm,
              xi + in + 2 * sm, xr + in + 3 * sm, xi + in + 3 * sm, yr + out, yi + out,
              yr + out + s, yi + out + s, yr + out + 2 * s, yi + out + 2 * s, yr + out + 3 * s,
              yi + out + 3 * s);
  }
}

// The last pass when log2 h is odd: s pairs, no twiddles.
TAVRIX_FFT_CLONES
void radix2LastPass(int s, const float* __restrict xr, const float* __restrict xi,
                    float* __restrict yr, float* __restrict yi) {
  for (int q = 0; q < s; q++) {
    const float ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
    yr[q] = ar + br;
    yi[q] = ai + bi;
    yr[q + s] = ar - br;
    yi[q + s] = ai - bi;
  }
}

// The h-point transform of (xr, xi) by Stockham passes that alternate between
// the two buffers; returns true when the result ends in (yr, yi).
bool stockhamTransform(int h, const float* tw, float* xr, float* xi, float* yr, float* yi) {
  bool inY = false;
  int len = h, s = 1;
  for (; len >= 4; len /= 4, s *= 4) {
    radix4Pass(len, s, tw, xr, xi, yr, yi);
    tw += 6 * (len / 4);
    float* t = xr; xr = yr; yr = t;
    t = xi; xi = yi; yi = t;
    inY = !inY;
  }
  if (len == 2) {
    radix2LastPass(s, xr, xi, yr, yi);
    inY = !inY;
  }
  return inY;
}

}  // namespace

float CFourier::ComplexFFT(const float* input, int /*length: always fftSize samples*/, int nOut,
                           float* output, int outputType) {
  if (outputType != FFT_POWER && outputType != FFT_LOG_POWER) return 1.0f;  // nothing to write
  const int n = fftSize;
  assert(nOut < n);
  const int h = n / 2;

  // Pack: z[j] = (x[2j] w[2j], x[2j+1] w[2j+1]).
  float* xr = workBuffer;
  float* xi = workBuffer + h;
  float* yr = workBuffer + 2 * h;
  float* yi = workBuffer + 3 * h;
  for (int j = 0; j < h; j++) {
    xr[j] = input[2 * j] * window[2 * j];
    xi[j] = input[2 * j + 1] * window[2 * j + 1];
  }

  // h-point transform.
  if (stockhamTransform(h, twiddle + n, xr, xi, yr, yi)) {
    xr = yr;
    xi = yi;
  }

  // Unpack bin k of the real transform: with Z the h-point transform,
  // A = (Z[k] + conj Z[h-k]) / 2, B = (Z[k] - conj Z[h-k]) / 2i and
  // X[k] = A + W_n^k B; for k = 0 and h, A = Re Z[0], B = Im Z[0].
  // Bins above h mirror those below (real input).
  const float* cosT = twiddle;
  const float* sinT = twiddle + h;
  const int kLast = nOut < h - 1 ? nOut : h - 1;
  if (nOut >= 0) {
    const float re = xr[0] + xi[0];
    output[0] = re * re / 100000.0f;
  }
  for (int k = 1; k <= kLast; k++) {
    const float zr = xr[k], zi = xi[k], cr = xr[h - k], ci = xi[h - k];
    const float ar = 0.5f * (zr + cr), ai = 0.5f * (zi - ci);
    const float br = 0.5f * (zi + ci), bi = -0.5f * (zr - cr);
    const float re = ar + (cosT[k] * br - sinT[k] * bi);
    const float im = ai + (cosT[k] * bi + sinT[k] * br);
    output[k] = (re * re + im * im) / 100000.0f;
  }
  if (nOut >= h) {
    const float re = xr[0] - xi[0];
    output[h] = re * re / 100000.0f;
  }
  for (int k = h + 1; k <= nOut; k++) output[k] = output[n - k];

  if (outputType == FFT_LOG_POWER)
    for (int k = 0; k <= nOut; k++) output[k] = 0.1f * std::log10(output[k]);
  return 1.0f;
}
