/*
 * Reads one speed per track sample from a token stream, turning each value that is not a speed
 * into noValue. It then reports the refused values, how many values were read and how many samples
 * hold a value.
 */
#include "SoundSpeedFile.h"

#include <cmath>
#include <cstdio>

#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "TokenReader.h"

std::vector<float> readSoundSpeedFile(const char* fileName, int samples, float noValue) {
  std::vector<float> speeds;
  const char* reason = nullptr;
  FILE* f = openInput(fileName, "r", &reason);
  if (f == nullptr) {
    std::fprintf(stderr, "Cannot read speed from sound file : %s\n", shownText(fileName).c_str());
    reportInputProblem(stderr, fileName, reason);
    return speeds;
  }
  TokenReader in(f);
  // One speed (m/s) per sample; a value that is not a speed is left
  // without one (the file's own no-value marker is kept as it is).
  int valued = 0;
  for (int i = 0; i < samples; ++i) {
    float v = 0.0f;
    const NumberRead r = in.readFloat(v);
    // The loop stops at the end of the file, so a short file gives fewer than `samples` entries.
    if (r == NumberRead::End) break;
    const bool speed = r == NumberRead::Good && v >= 0.0f && v < kMaxSpeed;
    const bool marker = r == NumberRead::Good && std::fabs(v - noValue) < 1e-6f;
    // A value matching noValue within 1e-6 is kept and not noted as out of range. A token that
    // does not parse is not passed to noteRange, but it still becomes noValue.
    if (r == NumberRead::Good && !speed && !marker) in.noteRange(v);
    if (!speed) v = noValue;
    speeds.push_back(v);
    // This counts the stored entries that differ from noValue; for example, three speeds and one
    // marker give 3.
    if (v != noValue) ++valued;
  }
  std::fclose(f);
  in.tally().report(stderr, fileName, "each left without a value");
  std::fprintf(stderr, "Has Speed From Sound \n");
  std::fprintf(stderr, "%d speeds read from %s (%d of %d samples with a value)\n",
               static_cast<int>(speeds.size()), shownText(fileName).c_str(), valued, samples);
  if (valued == 0) std::fprintf(stderr, "%s: no usable speed\n", shownText(fileName).c_str());
  return speeds;
}
