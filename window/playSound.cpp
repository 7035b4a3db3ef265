#include "playSound.h"

#include <cstdio>

#include "SoundSpectrogram.h"

namespace {
constexpr int kMinStreamRate = kMinPlaybackRate;  // Hz, lowest rate the stream is opened at
}  // namespace

playSound::playSound(int rate) {
  if (Pa_Initialize() != paNoError) std::fprintf(stderr, "Failed to Open Audio\n");
  PaStream* s = nullptr;
  const double streamRate = rate > kMinStreamRate ? rate : kMinStreamRate;
  const PaError err = Pa_OpenDefaultStream(&s, 0, 1, paFloat32, streamRate,
                                           paFramesPerBufferUnspecified, audioCB, this);
  stream = err == paNoError ? s : nullptr;
  buffer = nullptr;
}

playSound::~playSound() {
  // The stream is closed here: PortAudio stays initialised while another
  // player lives, and an open stream would go on calling back into this
  // freed object.
  if (stream != nullptr) {
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    stream = nullptr;
  }
  Pa_Terminate();
}

void playSound::start(float* values, int count) {
  // A stream that already completed must be stopped before it starts again.
  if (buffer != nullptr) stop();
  buffer = values;
  length = count;
  position = 0;
  if (stream != nullptr) Pa_StartStream(stream);
}

void playSound::stop() {
  if (stream != nullptr) Pa_StopStream(stream);
}

bool playSound::playing() const {
  // PortAudio's own state: the callback's paComplete ends it.
  return stream != nullptr && buffer != nullptr && Pa_IsStreamActive(stream) == 1;
}

int playSound::audioCB(const void* /*input*/, void* output, unsigned long frames,
                       const PaStreamCallbackTimeInfo* /*timeInfo*/,
                       PaStreamCallbackFlags /*flags*/, void* userData) {
  playSound* p = static_cast<playSound*>(userData);
  float* out = static_cast<float*>(output);
  const long long at = p->position;
  for (unsigned long i = 0; i < frames; ++i) {
    const long long k = at + static_cast<long long>(i);
    out[i] = (p->buffer != nullptr && k < p->length) ? p->buffer[k] : 0.0f;
  }
  p->position = static_cast<int>(at + static_cast<long long>(frames));
  return p->position >= p->length ? paComplete : paContinue;
}

namespace {
playSound* openPlayer(int rate) {
  return new playSound(rate);
}
void stopPlayer(playSound* p) {
  p->stop();
}
void startPlayer(playSound* p, float* values, int count) {
  p->start(values, count);
}
void closePlayer(playSound* p) {
  delete p;
}
bool playerPlaying(playSound* p) {
  return p->playing();
}
}  // namespace

void installAudioOutput() {
  audioOutputOps.open = openPlayer;
  audioOutputOps.stop = stopPlayer;
  audioOutputOps.start = startPlayer;
  audioOutputOps.close = closePlayer;
  audioOutputOps.playing = playerPlaying;
}
