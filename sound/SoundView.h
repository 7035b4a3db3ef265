// The sound view of a session.
#pragma once

#include <cstdio>

class CFourier;
class Spectrogram;

constexpr int kSpectrumSize = 64;          // points of the overlay spectrum transform

// The sound view, the overlay spectrum and the lunge search's last find.
struct SoundView {
  // The open sound-procedure log ("speedCal.txt" or "Lunges.txt"), or null.
  FILE* procedureLog = nullptr;
  Spectrogram* spectrogram = nullptr;  // sound view (key spectrogram)
  CFourier* fourier = nullptr;         // 64-point transform of the overlay spectrum
  float spectrum[kSpectrumSize] = {};  // values of the overlay spectrum
  float lastLungeValue = 0.0f;         // filter maximum of the last lunge found
  float lastLungeTime = 0.0f;          // s since tag-on of the last lunge found
};
