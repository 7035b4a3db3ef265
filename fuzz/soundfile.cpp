// Fuzz target: the sound file sequence reader (WAV and Acousonde .MT), its
// seek to a time, the buffer read with its playback copy and the analysis
// windows over the whole buffer.
// Input: byte 0 picks the kind (bit 0: .MT), a second file (bit 1, the input
// less its last quarter), the copy step (bits 2-3: 1 ... 4) and the span
// (bits 4-5: the buffer holds 0.01, 0.1, 1 or 1.25 s of sound); bytes 1-2 a
// time in 1/100 s (signed); byte 3 the tag-on time of day in minutes (.MT);
// the rest is written as the file(s).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SessionSettings.h"
#include "ReadSound.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  FuzzScratchDir scratch("sound");
  const int control = data[0];
  const bool acousonde = (data[0] & 1) != 0;
  const bool twoFiles = (data[0] & 2) != 0;
  const int step = 1 + ((data[0] >> 2) & 3);
  const float t = static_cast<int16_t>(data[1] | (data[2] << 8)) / 100.0f;  // s after tag-on
  const float tagOnSec = data[3] * 60.0f;                                    // s of the day
  data += 4;
  size -= 4;

  writeFuzzFile(acousonde ? "f00001.MT" : "f01.wav", data, size);
  if (twoFiles) {
    writeFuzzFile(acousonde ? "f00002.MT" : "f02.wav", data, size - size / 4);
  } else {
    std::remove(acousonde ? "f00002.MT" : "f02.wav");
  }

  // Short spans keep the buffer small: it holds (span + 1) s of sound.
  const float spans[4] = {-0.99f, -0.9f, 0.0f, 0.25f};
  const float span = spans[(control >> 4) & 3];
  int rate = 0;
  int channels = 0;
  ReadSound* sound = acousonde ? new ReadSound("f", span, rate, channels, 1)
                               : new ReadSound("f", span, rate, channels);
  sound->goTo(t, tagOnSec, acousonde ? TAG_ACOUSONDE : TAG_DTAG);
  std::vector<float> copy(static_cast<size_t>(sound->halfSize) + 1);
  sound->getBuffer(copy.data(), step, 4, 2.0f);
  float window[256];
  volatile float sink = 0.0f;
  for (int i = 0; i < 24; ++i) {
    sound->getNext(window, 256, 1.0f);
    sink = sink + window[0] + window[255];
  }
  for (int k = 0; k < sound->halfSize; k += 97) sink = sink + copy[static_cast<size_t>(k)];
  (void)sink;
  delete sound;
  std::remove("f00001.MT");
  std::remove("f01.wav");
  return 0;
}
