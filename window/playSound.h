// Class playSound: the audio output of the sound view. One mono float32
// output stream of PortAudio's default device, opened once, that plays a
// buffer of values from its first value and then reports itself complete.
//
// Threads: PortAudio runs audioCB on its own thread. It reads buffer and
// length and writes position only. The main thread changes buffer, length and
// position only while the stream is stopped (stop, or start, which stops the
// stream first); Pa_StopStream returns after the last callback has finished.
// The buffers are owned by the caller and must outlive playback.
#pragma once

#include <portaudio.h>

class playSound {
 public:
  PaStream* stream = nullptr;  // the output stream; null when it did not open
  int length = 0;              // values to play
  float* buffer = nullptr;     // values to play (not owned); null until the first start
  int position = 0;            // index of the next value to play

  // Opens the default output at the larger of rate and 8000 Hz. A failed
  // Pa_Initialize is reported ("Failed to Open Audio"); a stream that does not
  // open leaves playback silent.
  explicit playSound(int rate);
  // Stops and closes the stream, then Pa_Terminate.
  ~playSound();
  playSound(const playSound&) = delete;
  playSound& operator=(const playSound&) = delete;

  // (Re)starts playback of length values of values, from the first.
  void start(float* values, int count);
  // Stops playback; returns once the callback is no longer running.
  void stop();
  // Whether the stream still plays (started and neither stopped nor through
  // the values); safe while the callback runs.
  bool playing() const;

  // The stream callback: frames values from position on (0 past length).
  static int audioCB(const void* input, void* output, unsigned long frames,
                     const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags,
                     void* userData);
};

// Lets every Spectrogram made from now on open a playSound for its playback
// (fills audioOutputOps of SoundSpectrogram.h).
void installAudioOutput();
