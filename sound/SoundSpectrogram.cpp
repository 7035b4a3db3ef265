#include "SoundSpectrogram.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Fourier.h"
#include "RecordSettings.h"
#include "SoundSettings.h"
#include "HeldWithin.h"
#include "NumberText.h"
#include "ReadSound.h"
#include "acouSpeed.h"

AudioOutputOps audioOutputOps;

namespace {

constexpr int kMinWindow = 32;        // smallest FFT size
constexpr int kEnergyColumns = 16;    // columns summed by getEnergy
constexpr double kEnergyLead = 0.3;   // s, getEnergy starts this long before its time
constexpr int kBandColumns = 10;      // columns per flow-noise speed value
constexpr float kMinGain = 1.0f / 1024.0f;  // bounds of the volume steps
constexpr float kMaxGain = 1024.0f;
// Values of the playback copy at most (512 MB), however long a refresh is.
constexpr long long kMaxPlayValues = 134217728;

// Stores flow-noise speed value i of the record from band energy e (log-power
// units) by the record's energy-to-speed law.
void storeSpeedValue(acouSpeed* speeds, int i, float e) {
  speeds->calcSpeed(i, e);
}

}  // namespace

Spectrogram::Spectrogram(const char* prefix, float spanSeconds, int div, SoundSettings* soundSettings,
                         const RecordSettings* recordSettings, int firstNumber)
    : settings(soundSettings), record(recordSettings) {
  if (prefix == nullptr) prefix = "";
  soundRate = 0;
  ringCursor = 0;
  gain = 1.0f;
  std::fprintf(stderr, "SOUND FILE %s\n", shownText(prefix).c_str());

  if (record->tagType == TAG_ACOUSONDE) {
    gain = 20.0f;
    sound = new ReadSound(prefix, spanSeconds, soundRate, channels, firstNumber);
  } else {
    sound = new ReadSound(prefix, spanSeconds, soundRate, channels);
  }
  std::fprintf(stderr, "ACOUSTIC SAMPLE RATE  %d\n", soundRate);
  if (soundRate > 0) settings->hasSound = true;

  // Sound slower than the output's lowest rate is played with each value
  // repeated, on a stream of the repeated rate: at its own speed and pitch.
  playRepeat = playbackRepeat(soundRate);
  long long playValues = static_cast<long long>(sound->halfSize) * playRepeat;
  if (playValues > kMaxPlayValues) playValues = kMaxPlayValues;
  playLength = static_cast<int>(playValues);
  playBuffer = new float[playLength > 0 ? playLength : 1]();
  divisor = div;
  rowCount = kSpectRows;
  plotWidth = 300.0f;

  // The smallest power of two of at least 32 samples and at least 1 / divisor s.
  int n = kMinWindow;
  if (divisor > 0) {
    while (soundRate / divisor > n) n *= 2;
  }
  windowSize = static_cast<float>(n);
  // With no sound there is no rate to divide by: timeStep stays 0.
  if (soundRate > 0) timeStep = windowSize * 5.0f / static_cast<float>(soundRate);
  columnCount = static_cast<int>(2.0f * spanSeconds * static_cast<float>(soundRate) / windowSize);
  if (columnCount < 0) columnCount = 0;
  span = spanSeconds;
  fourier = new CFourier(n);

  std::fprintf(stderr, "Fourier window %g\n", static_cast<double>(windowSize));
  std::fprintf(stderr, "Sample rate    %d\n", soundRate);
  std::fprintf(stderr, "Time Step      %g\n", static_cast<double>(timeStep));
  std::fprintf(stderr, "nColumns       %d\n", columnCount);

  for (float& e : bandEnergy) e = 0.0f;
  fftInput = new float[n]();
  columns = new float*[columnCount > 0 ? columnCount : 1]();
  for (int c = 0; c < columnCount; ++c) columns[c] = new float[kSpectColumnFloats]();
  makeClut();
  const char* names[5] = {"10 s", "20 s", "5 KHz", "10 KHz", "20 KHz"};
  for (int i = 0; i < 5; ++i) std::snprintf(labels[i], sizeof labels[i], "%s", names[i]);
  player = audioOutputOps.open != nullptr ? audioOutputOps.open(soundRate * playRepeat) : nullptr;
}

Spectrogram::~Spectrogram() {
  // The callback thread reads playBuffer: playback ends before it is freed.
  if (player != nullptr) {
    if (audioOutputOps.close != nullptr)
      audioOutputOps.close(player);
    else if (audioOutputOps.stop != nullptr)
      audioOutputOps.stop(player);
  }
  for (int c = 0; c < columnCount; ++c) delete[] columns[c];
  delete[] columns;
  delete[] fftInput;
  delete[] playBuffer;
  delete fourier;
  delete sound;
}

void Spectrogram::makeClut() {
  for (int i = 0; i < kClutSize; ++i) {
    int r = 0, g = 0, b = 0;
    const int band = (i / 100) * 100;                              // first entry of the band
    const float x = static_cast<float>(i - band) / 100.0f;         // 0 ... 0.99 within the band
    if (i < 100) {
      b = 255 * i / 300;
    } else if (i < 200) {
      g = (128 * i - 12800) / 100;
      b = 85 - (255 * i - 25500) / 300;
    } else if (i < 300) {
      r = static_cast<int>(255.0f * x);
      g = static_cast<int>(128.0f * (1.0f - x));
    } else if (i < 400) {
      r = 255;
      g = static_cast<int>(255.0f * x);
    } else if (i < 500) {
      r = 255;
      g = 255;
      b = static_cast<int>(255.0f * x);
    } else {
      r = g = b = 255;
    }
    clut[i][0] = static_cast<unsigned char>(r);
    clut[i][1] = static_cast<unsigned char>(g);
    clut[i][2] = static_cast<unsigned char>(b);
  }
}

int Spectrogram::rowsFor(int asked) const {
  // A transform of N points has bins 0 ... N - 1, of which those above N / 2
  // (half the sample rate) mirror the ones below: rows above N / 2 stay 0.
  const int last = static_cast<int>(windowSize) / 2;
  if (asked > last) asked = last;
  if (asked > kSpectRows) asked = kSpectRows;
  return asked < 0 ? 0 : asked;
}

void Spectrogram::computeColumn(int c, float windowGain, int nOut) {
  const int n = static_cast<int>(windowSize);
  sound->getNext(fftInput, n, windowGain);
  fourier->ComplexFFT(fftInput, n, nOut, columns[c], FFT_LOG_POWER);
}

void Spectrogram::updateAll(float t) {
  // The callback thread reads playBuffer: playback stops before it is rewritten.
  if (player != nullptr && audioOutputOps.stop != nullptr) audioOutputOps.stop(player);
  sound->goTo(t, record->tagOnSec, record->tagType);
  sound->getBuffer(playBuffer, settings->soundRatio, 4, gain);
  // Each copied value playRepeat times, from the end so that none is
  // overwritten before it is repeated.
  if (playRepeat > 1) {
    for (int k = playLength - 1; k >= 0; --k) playBuffer[k] = playBuffer[k / playRepeat];
  }
  if (player != nullptr && audioOutputOps.start != nullptr)
    audioOutputOps.start(player, playBuffer, playLength);

  const int nOut = rowsFor(shownRows(settings->spectFreqZoom));
  for (int c = 0; c < columnCount; ++c) computeColumn(c, gain, nOut);
  ringCursor = 0;
}

bool Spectrogram::playing() const {
  return player != nullptr && audioOutputOps.playing != nullptr && audioOutputOps.playing(player);
}

bool Spectrogram::getEnergy(float t, float* energy) {
  const float from = static_cast<float>(static_cast<double>(t) - kEnergyLead);
  sound->goTo(from, record->tagOnSec, record->tagType);
  sound->getBuffer(nullptr, 1, 4, gain);
  const int nOut = rowsFor(kSpectRows);
  for (int c = 0; c < columnCount; ++c) computeColumn(c, 1.0f, nOut);

  for (int i = 0; i < 4; ++i) energy[i] = 0.0f;
  const int last = columnCount < kEnergyColumns ? columnCount : kEnergyColumns;
  for (int c = 0; c < last; ++c) {
    for (int k = 8; k <= 15; ++k) energy[0] += 0.1 * columns[c][k];
    for (int k = 5; k <= 9; ++k) energy[1] += 0.1 * columns[c][k];
  }
  // A silent window (no sound under it) has a log power of -inf: the bands
  // then have no energy value.
  if (!std::isfinite(energy[0]) || !std::isfinite(energy[1])) {
    energy[0] = energy[1] = 0.0f;
    std::fprintf(stderr, "SOUND ENER  no sound at %g s\n", static_cast<double>(t));
    return false;
  }
  energy[2] = energy[0] + energy[1];
  std::fprintf(stderr, "SOUND ENER  %g %g\n", static_cast<double>(energy[0]),
               static_cast<double>(energy[1]));
  return true;
}

void Spectrogram::calcSpeed(acouSpeed* speeds) {
  for (float& e : bandEnergy) e = 0.0f;
  for (int c = 0; c < columnCount; ++c) {
    const int group = c / kBandColumns;
    if (group >= kSpectBandGroups) break;
    for (int k = 8; k <= 15; ++k) bandEnergy[group] += 0.1 * columns[c][k];
  }
  if (speeds != nullptr) {
    int groups = columnCount / kBandColumns;  // a trailing part group gives no value
    if (groups > kSpectBandGroups) groups = kSpectBandGroups;
    if (groups > kAcouSpeedCount) groups = kAcouSpeedCount;
    // A group with a silent column in its band (log power -inf: past the last
    // sound file, or a window the reader could not fill) has a non-finite
    // energy, which the speed law turns into no value.
    for (int i = 0; i < groups; ++i) storeSpeedValue(speeds, i, bandEnergy[i] * 1.6f);
    speeds->written = groups;
  }
  // Such a group keeps a bandEnergy of 0.
  for (float& e : bandEnergy)
    if (!std::isfinite(e)) e = 0.0f;
}

void Spectrogram::changeVolume(float v) {
  if (v > 0.0f) {
    gain = gain * (v + 1.0f);
  } else if (v <= 0.0f) {
    gain = gain / (1.0f - v);
  }
  // Held where the other key still brings it back (an endless run of one key
  // would otherwise reach infinity or 0).
  gain = heldWithin(gain, kMinGain, kMaxGain);
  std::fprintf(stderr, "VOLUME %g\n", static_cast<double>(gain));
}

void Spectrogram::insertFreq(float f) {
  if (soundRate <= 0) return;
  const int n = static_cast<int>(windowSize);
  for (int i = 0; i < n; ++i)
    fftInput[i] += static_cast<float>(400.0 * (1.0 + std::sin(2.0 * 3.14159 * f * i / soundRate)));
}

void Spectrogram::updateOneSlice() {
  if (columnCount <= 0) return;
  computeColumn(ringCursor, 1.0f, rowsFor(kSpectRows));
  ringCursor = (ringCursor + 1) % columnCount;
}

int Spectrogram::colourIndex(float value, float brightness) {
  const float v = value * brightness * 400.0f;
  if (!(v >= 1.0f)) return 0;  // negative, -inf and NaN rows are black
  if (v >= static_cast<float>(kClutSize - 1)) return kClutSize - 1;
  return static_cast<int>(v);
}

int Spectrogram::shownRows(float zoom) {
  const float rows = static_cast<float>(kSpectRows) * zoom;
  if (!(rows >= 4.0f)) return rows < 4.0f ? 4 : kSpectRows;  // below 4 rows, or not a number
  if (rows >= static_cast<float>(kSpectRows)) return kSpectRows;
  return static_cast<int>(rows);
}

int Spectrogram::usefulRows() const {
  const int rows = static_cast<int>(windowSize) / 2 + 1;
  return rows < kSpectRows ? rows : kSpectRows;
}

int Spectrogram::panelRows(float zoom) const {
  const int rows = shownRows(zoom);
  const int useful = usefulRows();
  return rows < useful ? rows : useful;
}

float Spectrogram::panelTopHz(float zoom) const {
  if (soundRate <= 0) return 0.0f;
  const float binHz = static_cast<float>(soundRate) / windowSize;
  const float shown = static_cast<float>(shownRows(zoom)) * binHz;
  const float half = 0.5f * static_cast<float>(soundRate);
  return shown < half ? shown : half;
}

bool Spectrogram::frequencyLabels(float topHz, float out[2]) {
  if (!(topHz > 0.0f) || !std::isfinite(topHz)) return false;
  const float kHz = topHz / 1000.0f;
  float decade = std::pow(10.0f, std::floor(std::log10(kHz)));
  float best = decade;
  for (float m : {2.0f, 5.0f, 10.0f}) {
    if (m * decade <= kHz * 1.0001f) best = m * decade;
  }
  out[1] = best;
  out[0] = best / 2.0f;
  return true;
}

int Spectrogram::playbackRepeat(int rate) {
  if (rate <= 0 || rate >= kMinPlaybackRate) return 1;
  return (kMinPlaybackRate + rate - 1) / rate;
}
