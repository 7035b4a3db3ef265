// The one FFT of the program: a Hamming-windowed radix-2 transform of a fixed
// size with power or log-power output.
//
// ComplexFFT writes bins 0 ... nOut inclusive (nOut at most fftSize - 1):
//   FFT_POWER      power / 100000
//   FFT_LOG_POWER  0.1 * log10(power / 100000)
// Any other output type transforms and writes nothing.
#pragma once

#include "constants.h"

enum { FFT_POWER = 1, FFT_LOG_POWER = 2 };

class CFourier {
 public:
  float* window = nullptr;      // fftSize window coefficients
  float* workBuffer = nullptr;  // 2 * fftSize floats: scratch of the transform
  float* twiddle = nullptr;     // 2 * fftSize floats: twiddle factors of the
                                // transform, made once by the constructor
  int fftSize = 0;              // samples per transform, a power of two
  float pi = static_cast<float>(kPi);  // pi of the window, single precision

  // Allocates the buffers for n samples (a power of two, at least 2) and fills
  // the window and the twiddle table.
  explicit CFourier(int n);
  ~CFourier();
  CFourier(const CFourier&) = delete;
  CFourier& operator=(const CFourier&) = delete;

  // Transforms the fftSize samples that begin at input (length is accepted and
  // ignored) and writes nOut + 1 floats to output by outputType (FFT_POWER or
  // FFT_LOG_POWER). Always returns 1.0.
  float ComplexFFT(const float* input, int length, int nOut, float* output, int outputType);
};
