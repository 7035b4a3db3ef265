// Writes numbered tag sound file sequences with known samples, in the formats
// the sound reader (ReadSound) reads: 16-bit PCM WAV files "<prefix>01.wav", ...
// and one-channel Acousonde .MT files "<prefix>00007.MT", ... with their
// 512-byte text header.
//
// Every sample is a known function of its frame number counted from the start
// of the whole sequence (value()), so a test can check which file and which
// offset a read came from and how the values were scaled. Frames continue
// across the files of a sequence.
#pragma once

#include <cstdint>
#include <vector>

class SoundWriter {
 public:
  enum Signal {
    kRamp,   // value index (frame * channels + channel) as a 16-bit word: marks the position
    kTone,   // amplitude / (1 + channel) * sin(2 pi toneHz frame / rate), rounded
    kNoise,  // uniform in +-amplitude from a hash of the value index
  };

  int rate = 1000;            // Hz, frames per second
  int channels = 1;           // interleaved channels (WAV); .MT files are one channel
  Signal signal = kRamp;
  double toneHz = 50.0;       // Hz, kTone
  double amplitude = 10000.0; // peak value, kTone and kNoise
  // From sequence frame stepFrame on, kTone and kNoise have the peak value
  // stepAmplitude instead (a sound that gets louder or quieter at a known time).
  long long stepFrame = -1;   // -1: no step
  double stepAmplitude = 0.0;

  // WAV encoding; the defaults give 16-bit PCM. Format 3 with 32 bits writes
  // IEEE float samples (value / 32768), which the reader refuses.
  int wavFormat = 1;
  int wavBits = 16;
  bool wavListChunk = false;  // a 26-byte "LIST" chunk between "fmt " and "data"

  // Sample of channel c at sequence frame `frame`.
  int16_t value(long long frame, int channel) const;

  // Bytes before the first sample of a WAV file (44, 70 with the LIST chunk).
  int wavHeaderBytes() const { return wavListChunk ? 70 : 44; }
  // Frames of a WAV file `seconds` long (its data chunk over its byte rate).
  long wavFramesFor(double seconds) const;

  // One WAV file of `frames` frames, the first being sequence frame firstFrame.
  bool writeWav(const char* name, long long firstFrame, long frames) const;
  // WAV files 1 ... n of a sequence, framesPerFile[i] frames in file i + 1.
  bool writeWavSequence(const char* prefix, const std::vector<long>& framesPerFile) const;

  // One .MT sound file of `count` samples (channel 0 of the signal from
  // sequence frame firstFrame), starting at startOfDay (s of the day, written
  // to the millisecond), sample period 1 / rate.
  bool writeMT(const char* name, double startOfDay, long long firstFrame, long count) const;
  // .MT files firstNumber, firstNumber + 1, ...; file i holds samplesPerFile[i]
  // samples and starts where the one before it ended plus gapSeconds.
  bool writeMTSequence(const char* prefix, int firstNumber, double startOfDay,
                       const std::vector<long>& samplesPerFile, double gapSeconds = 0.0) const;
};
